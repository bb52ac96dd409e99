// Recovery for files whose cross-reference data is wrong or whose trailer
// leads nowhere: rebuild the table from the 'N G obj' headers in the raw
// bytes, and find the catalog or the pages without the trailer.
#include "pdf/read/document.h"

#include <limits>
#include <string_view>

#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/object_stream.h"
#include "pdf/read/trailer_scan.h"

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

// Where the last complete document of the file starts: the last "%PDF-"
// at the start of a line with a "startxref" after it; 0 for a file of one
// document (or of none complete but the first).
std::size_t LastCompleteDocumentStart(std::string_view data) {
  const std::size_t lastStartxref = data.rfind("startxref");
  if (lastStartxref == std::string_view::npos) return 0;
  for (std::size_t at = data.rfind("%PDF-", lastStartxref); at != std::string_view::npos && at > 0;
       at = data.rfind("%PDF-", at - 1)) {
    if (data[at - 1] == '\n' || data[at - 1] == '\r') return at;
  }
  return 0;
}

bool IsTypedDictionary(const PdfObject& object, std::string_view type) {
  if (object.kind != PdfKind::Dictionary) return false;
  const PdfDictEntry* e = DictFind(object, "Type");
  return e && e->value.kind == PdfKind::Name && e->value.text == type;
}

}  // namespace

XrefTable PdfDocument::ScanObjectHeaders(std::vector<std::pair<std::int64_t, PdfObject>>& trailers,
                                         std::size_t from, std::size_t to) {
  XrefTable table;
  const std::string_view all(data_);
  const std::size_t start = from;
  for (std::size_t k = all.find("obj", from); k != std::string_view::npos && k < to; k = all.find("obj", from)) {
    from = k + 3;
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
    if (num < 1 || num > std::numeric_limits<std::int32_t>::max() || i < start) continue;
    PdfObject object;
    std::int64_t streamEnd = -1;
    if (!ParseIndirectAt(static_cast<std::int64_t>(i), object, false, nullptr, &streamEnd)) continue;
    // The last definition in the file wins: an incremental update appends
    // the edited object after the original.
    table.insert_or_assign(static_cast<std::int32_t>(num),
                           XrefEntry{1, static_cast<std::int64_t>(i),
                                     gen > std::numeric_limits<std::int32_t>::max()
                                         ? std::numeric_limits<std::int32_t>::max()
                                         : static_cast<std::int32_t>(gen)});
    if (object.kind == PdfKind::Stream) {
      const PdfDictEntry* type = DictFind(object, "Type");
      if (type && type->value.kind == PdfKind::Name && type->value.text == "XRef") {
        object.kind = PdfKind::Dictionary;
        trailers.emplace_back(static_cast<std::int64_t>(i), std::move(object));
      }
      // Bytes inside stream data are not headers (an embedded file, a
      // content stream that prints PDF syntax).
      if (streamEnd > static_cast<std::int64_t>(from)) from = static_cast<std::size_t>(streamEnd);
    }
  }
  return table;
}

void PdfDocument::AddObjectStreamContents(const std::vector<std::int32_t>& numbers) {
  for (std::int32_t num : numbers) {
    PdfObject object = GetObject(num);
    if (object.kind != PdfKind::Stream) continue;
    const PdfDictEntry* nEntry = DictFind(object, "N");
    const PdfDictEntry* firstEntry = DictFind(object, "First");
    if (!nEntry || !firstEntry || nEntry->value.kind != PdfKind::Number ||
        firstEntry->value.kind != PdfKind::Number) {
      continue;
    }
    // One at a time, under the bound every object stream is decoded within.
    const std::string* kept = ObjectStreamData(num, object);
    if (!kept || kept->empty()) continue;
    const std::string& decoded = *kept;
    const std::int32_t n = TruncateTo32(nEntry->value.number);
    const std::int64_t first = TruncateTo64(firstEntry->value.number);
    // A header said to run past the data is not read at all here.
    if (first < 0 || static_cast<std::uint64_t>(first) > decoded.size()) continue;
    const std::vector<ObjectStreamPair> pairs = ReadObjectStreamHeader(decoded, n, first);
    for (std::size_t l = 0; l < pairs.size(); ++l) {
      xref_.emplace(TruncateTo32(pairs[l].number), XrefEntry{2, num, static_cast<std::int32_t>(l)});
    }
    // The scan needs only the header of a large one: its objects are read
    // when asked.
    if (decoded.size() > kObjectStreamKeepBytes) ReleaseObjectStreamData(num);
  }
}

bool PdfDocument::InstallScan(bool replace) {
  std::vector<std::pair<std::int64_t, PdfObject>> trailers;
  // Several documents in one file (concatenated, each with its own header
  // and trailer): the last complete one is the file, and an earlier one's
  // objects only fill numbers it lacks, so that no page takes its fonts or
  // contents from the other document.
  const std::size_t last = LastCompleteDocumentStart(data_);
  XrefTable table = ScanObjectHeaders(trailers, last);
  std::vector<std::pair<std::int64_t, PdfObject>> earlierTrailers;
  XrefTable earlier = last > 0 ? ScanObjectHeaders(earlierTrailers, 0, last) : XrefTable();
  if (table.empty() && earlier.empty()) return false;

  if (replace) {
    xref_ = std::move(table);
    tableFromScan_ = true;
  } else {
    for (auto& [num, entry] : table) xref_.emplace(num, entry);
  }
  ResetCaches();
  // Objects are read afresh from the new table, with a fresh parse budget.
  parsedBytes_ = 0;
  scanning_ = true;
  std::vector<std::int32_t> numbers;
  numbers.reserve(xref_.size());
  for (const auto& [num, entry] : xref_) numbers.push_back(num);
  AddObjectStreamContents(numbers);
  numbers.clear();
  for (auto& [num, entry] : earlier) {
    if (xref_.emplace(num, entry).second) numbers.push_back(num);
  }
  AddObjectStreamContents(numbers);
  scanning_ = false;
  for (auto& found : earlierTrailers) trailers.push_back(std::move(found));

  // The trailer: the last one in the file that names a catalog, whether a
  // classic trailer or a cross-reference stream's dictionary.
  for (FoundTrailer& found : FindTrailersByScan(data_)) {
    trailers.emplace_back(found.offset, std::move(found.dictionary));
  }
  const PdfObject* newest = nullptr;
  std::int64_t newestAt = -1;
  for (const auto& [at, dictionary] : trailers) {
    if (DictFind(dictionary, "Encrypt")) scanFoundEncrypt_ = true;
    if (DictFind(dictionary, "Root") && at > newestAt) {
      newest = &dictionary;
      newestAt = at;
    }
  }
  const bool keptHasRoot = trailer_.kind == PdfKind::Dictionary && DictFind(trailer_, "Root");
  if (newest && (replace || !keptHasRoot)) trailer_ = *newest;
  return true;
}

bool PdfDocument::RebuildXrefByScan() {
  if (!InstallScan(true)) return false;
  DecryptionReady();  // the scan may have met the /Encrypt the broken table hid
  return true;
}

void PdfDocument::RebuildForHeaderMismatch(std::int32_t num) {
  pendingMismatch_ = 0;
  rebuiltForMismatch_ = true;
  if (!InstallScan(true)) return;
  headerMismatchObject_ = num;
  if (!DecryptionReady()) {
    xref_.clear();
    ResetCaches();
  }
}

std::int32_t PdfDocument::FindCatalogByScan() {
  std::vector<std::int32_t> numbers;
  for (const auto& [num, entry] : xref_) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    if (IsTypedDictionary(GetObject(num), "Catalog")) return num;
  }
  return 0;
}

void PdfDocument::FindPageObjectsByScan(std::vector<std::int32_t>& pages) {
  std::vector<std::int32_t> numbers;
  for (const auto& [num, entry] : xref_) numbers.push_back(num);
  for (std::int32_t num : numbers) {
    if (IsTypedDictionary(GetObject(num), "Page")) pages.push_back(num);
  }
}
