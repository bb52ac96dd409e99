// Recovery for files whose cross-reference data is wrong or whose trailer
// leads nowhere: rebuild the table from the 'N G obj' headers in the raw
// bytes, and find the catalog or the pages without the trailer.
#include "pdf/read/document.h"

#include <limits>
#include <string_view>

#include "pdf/read/lexer.h"
#include "pdf/read/object_stream.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Parses a run of decimal digits, saturating (such numbers cannot be
// object numbers anyway and are dropped by the caller).
std::int64_t DigitsValue(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    if (value > (std::int64_t{1} << 40)) return value;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsTypedDictionary(const PdfObject& object, std::string_view type) {
  if (object.kind != PdfKind::Dictionary) return false;
  const PdfDictEntry* e = DictFind(object, "Type");
  return e && e->value.kind == PdfKind::Name && e->value.text == type;
}

}  // namespace

bool PdfDocument::RebuildXrefByScan() {
  XrefTable table;
  const std::string_view all(data);
  for (std::size_t k = all.find("obj"); k != std::string_view::npos; k = all.find("obj", k + 3)) {
    if (k == 0 || !IsPdfWhitespace(static_cast<unsigned char>(all[k - 1]))) continue;
    // Walk back: white space, generation digits, white space, number digits.
    std::size_t i = k;
    while (i > 0 && IsPdfWhitespace(static_cast<unsigned char>(all[i - 1]))) --i;
    if (i == 0) continue;
    const std::size_t genEnd = i;
    while (i > 0 && IsDigit(static_cast<unsigned char>(all[i - 1]))) --i;
    if (i == genEnd || i == 0) continue;
    const std::size_t genStart = i;
    while (i > 0 && IsPdfWhitespace(static_cast<unsigned char>(all[i - 1]))) --i;
    if (i == genStart || i == 0) continue;
    const std::size_t numEnd = i;
    while (i > 0 && IsDigit(static_cast<unsigned char>(all[i - 1]))) --i;
    if (i == numEnd) continue;
    const std::int64_t num = DigitsValue(all.substr(i, numEnd - i));
    const std::int64_t gen = DigitsValue(all.substr(genStart, genEnd - genStart));
    if (num < 1 || num > std::numeric_limits<std::int32_t>::max()) continue;
    const std::int32_t n = static_cast<std::int32_t>(num);
    // The earliest definition in the file wins.
    if (table.count(n) != 0) continue;
    PdfObject object;
    if (!ParseIndirectAt(static_cast<std::int64_t>(i), object, false)) continue;
    table.emplace(n, XrefEntry{1, static_cast<std::int64_t>(i),
                               gen > std::numeric_limits<std::int32_t>::max()
                                   ? std::numeric_limits<std::int32_t>::max()
                                   : static_cast<std::int32_t>(gen)});
  }
  if (table.empty()) return false;

  xref = std::move(table);
  ResetCaches();
  // Objects are read afresh from the new table, with a fresh parse budget.
  parsedBytes_ = 0;
  std::vector<std::int32_t> numbers;
  numbers.reserve(xref.size());
  for (const auto& [num, entry] : xref) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    PdfObject object = GetObject(num);
    if (object.kind != PdfKind::Stream) continue;
    const PdfDictEntry* nEntry = DictFind(object, "N");
    const PdfDictEntry* firstEntry = DictFind(object, "First");
    if (!nEntry || !firstEntry || nEntry->value.kind != PdfKind::Number ||
        firstEntry->value.kind != PdfKind::Number) {
      continue;
    }
    std::string decoded = DecodeObjectStream(*this, object);
    if (decoded.empty()) continue;
    const std::int32_t n = TruncateTo32(nEntry->value.number);
    const std::int64_t first = TruncateTo64(firstEntry->value.number);
    decodedBytes_ += decoded.size();
    streamCache[num] = decoded;
    // A header said to run past the data is not read at all here.
    if (first < 0 || static_cast<std::uint64_t>(first) > decoded.size()) continue;
    const std::vector<ObjectStreamPair> pairs = ReadObjectStreamHeader(decoded, n, first);
    for (std::size_t l = 0; l < pairs.size(); ++l) {
      xref.emplace(TruncateTo32(pairs[l].number), XrefEntry{2, num, static_cast<std::int32_t>(l)});
    }
  }
  return true;
}

std::int32_t PdfDocument::FindCatalogByScan() {
  std::vector<std::int32_t> numbers;
  for (const auto& [num, entry] : xref) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    if (IsTypedDictionary(GetObject(num), "Catalog")) return num;
  }
  return 0;
}

void PdfDocument::FindPageObjectsByScan(std::vector<std::int32_t>& pages) {
  std::vector<std::int32_t> numbers;
  for (const auto& [num, entry] : xref) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    if (IsTypedDictionary(GetObject(num), "Page")) pages.push_back(num);
  }
}
