// Loading a document: the header check, the startxref search, the chain of
// cross-reference sections (classic tables and streams) and the trailer.
#include "pdf/read/document.h"

#include <limits>

#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/parser.h"
#include "platform/fs.h"

namespace {

// The offset after the last "startxref" (searching from the end) that is
// followed by a readable number, or -1. One backward pass: for each position
// it knows where a white-space-and-comment skip starting there would stop,
// so even a file full of "startxref%" stays linear.
std::int64_t FindStartxref(const std::string& data, double& value) {
  static constexpr std::string_view kWord = "startxref";
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  if (size < static_cast<std::int64_t>(kWord.size())) return -1;
  // skipStop[k % 16] = where a skip starting at position k stops.
  std::int64_t skipStop[16];
  std::int64_t stopAfter = size;      // skip stop from the position after the current one
  std::int64_t stopAtLineEnd = size;  // skip stop from the next CR or LF (or the end)
  for (std::int64_t p = size - 1; p >= 0; --p) {
    const unsigned char c = static_cast<unsigned char>(data[static_cast<std::size_t>(p)]);
    std::int64_t stop;
    if (c == '\r' || c == '\n') {
      stop = stopAfter;
      stopAtLineEnd = stop;
    } else if (IsPdfWhitespace(c)) {
      stop = stopAfter;
    } else if (c == '%') {
      stop = stopAtLineEnd;
    } else {
      stop = p;
    }
    skipStop[p % 16] = stop;
    stopAfter = stop;
    const std::int64_t after = p + static_cast<std::int64_t>(kWord.size());
    if (after > size || c != 's' || data.compare(static_cast<std::size_t>(p), kWord.size(), kWord) != 0) {
      continue;
    }
    const std::int64_t s = after == size ? size : skipStop[after % 16];
    // ReadNumber succeeds when a sign (optional) is followed by a digit or point.
    std::int64_t q = s;
    if (q < size && (data[static_cast<std::size_t>(q)] == '+' || data[static_cast<std::size_t>(q)] == '-')) ++q;
    if (q < size && ((data[static_cast<std::size_t>(q)] >= '0' && data[static_cast<std::size_t>(q)] <= '9') ||
                     data[static_cast<std::size_t>(q)] == '.')) {
      PdfLexer lexer(data.data() + s, static_cast<std::uint64_t>(size - s));
      if (lexer.ReadNumber(value)) return after;
    }
  }
  return -1;
}

}  // namespace

bool PdfDocument::Open(const std::u16string& path) {
  std::string bytes;
  return Open(path, bytes);
}

bool PdfDocument::Open(const std::u16string& path, std::string& buffer) {
  switch (platform::ReadWholeFile(path, buffer)) {
    case platform::ReadStatus::Ok:
      break;
    case platform::ReadStatus::OpenFailed:
      error = u"无法打开文件";
      return false;
    case platform::ReadStatus::BadSize:
      error = u"文件大小无效";
      return false;
    case platform::ReadStatus::ReadFailed:
      error = u"读取失败";
      return false;
  }
  data = std::move(buffer);
  return LoadFromData();
}

bool PdfDocument::OpenFromBytes(std::string bytes) {
  // The same limits as a file: its size must be a valid 32-bit size.
  if (bytes.empty() || bytes.size() >= kSourceSizeLimit) {
    error = u"文件大小无效";
    return false;
  }
  data = std::move(bytes);
  return LoadFromData();
}

bool PdfDocument::LoadFromData() {
  endstreamsIndexed_ = false;
  endstreams_.clear();
  parsedBytes_ = 0;
  decodedBytes_ = 0;
  xrefRowsLeft_ = data.size() / kFileBytesPerXrefRow + kXrefRowSlack;
  if (data.size() < 8 || data.compare(0, 5, "%PDF-") != 0) {
    error = u"不是PDF文件";
    return false;
  }
  double number = 0;
  if (FindStartxref(data, number) < 0) {
    error = u"找不到 startxref";
    return false;
  }
  const std::int64_t offset = TruncateTo64(number);
  if (offset < 0 || offset >= static_cast<std::int64_t>(data.size())) {
    error = u"找不到 startxref";
    return false;
  }
  XrefTable table;
  const bool loaded = LoadXrefSection(offset, table, 0);
  // Objects resolved while loading (an indirect stream Length) were looked up
  // in a table not yet installed; they are read afresh from the real one.
  ResetCaches();
  if (!loaded) {
    error = u"xref 解析失败";
    return false;
  }
  xref = std::move(table);
  if (trailer.kind == PdfKind::Dictionary && DictFind(trailer, "Encrypt")) {
    error = u"加密PDF不支持";
    return false;
  }
  return true;
}

void PdfDocument::KeepTrailer(const PdfObject& dictionary) {
  if (!trailer.entries.empty()) return;
  trailer = dictionary;
  trailer.kind = PdfKind::Dictionary;
  trailer.streamData.clear();
}

bool PdfDocument::FollowPrev(const PdfObject& dictionary, XrefTable& table, std::int32_t depth) {
  const PdfDictEntry* prev = DictFind(dictionary, "Prev");
  if (!prev || prev->value.kind != PdfKind::Number) return true;
  return LoadXrefSection(TruncateTo64(prev->value.number), table, depth + 1);
}

bool PdfDocument::LoadXrefSection(std::int64_t offset, XrefTable& table, std::int32_t depth) {
  // A Prev chain longer than this, or a cycle, fails the whole load; the
  // recursion is bounded by the same limit.
  if (depth > kMaxPrevDepth || offset < 0 || offset >= static_cast<std::int64_t>(data.size())) {
    return false;
  }
  PdfLexer lexer(data.data() + offset, data.size() - static_cast<std::uint64_t>(offset));
  lexer.SkipWhitespace();
  if (lexer.LookingAt("xref")) {
    return LoadClassicSection(static_cast<std::uint64_t>(offset) + lexer.pos + 4, table, depth);
  }
  return LoadStreamSection(offset, table, depth);
}

bool PdfDocument::LoadClassicSection(std::uint64_t pos, XrefTable& table, std::int32_t depth) {
  PdfLexer lexer(data.data(), data.size());
  lexer.pos = pos;
  for (;;) {
    lexer.SkipWhitespace();
    if (lexer.LookingAt("trailer")) break;
    double firstValue = 0;
    double countValue = 0;
    if (!lexer.ReadNumber(firstValue) || !lexer.ReadNumber(countValue)) return false;
    const std::int32_t first = TruncateTo32(firstValue);
    const std::int32_t count = TruncateTo32(countValue);
    for (std::int32_t j = 0; j < count; ++j) {
      double offsetValue = 0;
      double genValue = 0;
      if (!lexer.ReadNumber(offsetValue) || !lexer.ReadNumber(genValue)) return false;
      lexer.SkipWhitespace();
      if (lexer.AtEnd()) return false;
      const unsigned char type = lexer.Peek();
      ++lexer.pos;
      if (type != 'n') continue;
      // first + j computed wide: a subsection may claim numbers past 2^31.
      const std::int64_t num = static_cast<std::int64_t>(first) + j;
      if (num > std::numeric_limits<std::int32_t>::max()) continue;
      table.emplace(static_cast<std::int32_t>(num),
                    XrefEntry{1, TruncateTo64(offsetValue), TruncateTo32(genValue)});
    }
  }
  lexer.pos += 7;
  PdfObject dictionary;
  if (!ParseObject(lexer, dictionary) || dictionary.kind != PdfKind::Dictionary) return false;
  KeepTrailer(dictionary);
  return FollowPrev(dictionary, table, depth);
}
