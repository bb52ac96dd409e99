// Loading a document: the header check, the startxref search, the chain of
// cross-reference sections (the classic ones here, the streams in
// document_xref_stream.cpp) and the trailer.
#include "pdf/read/document.h"

#include <limits>

#include "pdf/read/classic_xref.h"
#include "pdf/read/lenient_dictionary.h"
#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/parser.h"
#include "pdf/read/pdf_header.h"
#include "platform/fs.h"

namespace {

// The offset after the last "startxref" (searching from the end) that is
// followed by a readable number, or -1. One backward pass: for each position
// it knows where a white-space-and-comment skip starting there would stop,
// so even a file full of "startxref%" stays linear.
std::int64_t FindStartxref(std::string_view data, double& value) {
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

PdfDocument::PdfDocument(std::string bytes, XrefTable table) : xref_(std::move(table)) {
  data_.Take(std::move(bytes));
}

OpenResult PdfDocument::Open(const std::u16string& path) {
  std::string bytes;
  return Open(path, bytes);
}

OpenResult PdfDocument::Open(const std::u16string& path, std::string& buffer) {
  platform::FileStamp stamp;
  // Mapped where the system can: only the pages the reader touches come in,
  // and large stream data is never copied (a merge writes it from the file).
  if (auto mapping = platform::MapWholeFile(path)) {
    stamp = mapping->stamp();
    data_.Map(std::move(mapping), std::make_shared<const SourceFile>(SourceFile{path, stamp}));
    return {LoadFromData()};
  }
  switch (platform::ReadWholeFile(path, buffer, &stamp)) {
    case platform::ReadStatus::Ok:
      break;
    case platform::ReadStatus::OpenFailed:
      return {OpenFailure::CannotOpen};
    case platform::ReadStatus::InUse:
      return {OpenFailure::InUse};
    case platform::ReadStatus::BadSize:
      return {OpenFailure::InvalidSize};
    case platform::ReadStatus::ReadFailed:
      return {OpenFailure::Unreadable};
  }
  data_.Take(std::move(buffer), std::make_shared<const SourceFile>(SourceFile{path, stamp}));
  return {LoadFromData()};
}

OpenResult PdfDocument::OpenFromBytes(std::string bytes) {
  // The same limits as a file: its size must be a valid 32-bit size.
  if (bytes.empty() || bytes.size() >= kSourceSizeLimit) return {OpenFailure::InvalidSize};
  data_ = std::move(bytes);
  return {LoadFromData()};
}

OpenResult PdfDocument::OpenFromBytes(std::shared_ptr<const std::string> bytes) {
  if (!bytes || bytes->empty() || bytes->size() >= kSourceSizeLimit) return {OpenFailure::InvalidSize};
  data_.Share(std::move(bytes));
  return {LoadFromData()};
}

OpenFailure PdfDocument::LoadFromData() {
  endstreamsIndexed_ = false;
  endstreams_.clear();
  parsedBytes_ = 0;
  decodedBytes_ = 0;
  objectStreamsRefused_ = 0;
  xrefRowsLeft_ = data_.size() / kFileBytesPerXrefRow + kXrefRowSlack;
  if (data_.size() < 8) return OpenFailure::NotPdf;
  const std::int64_t header = FindPdfHeader(data_);
  if (header < 0) {
    // Without a header a file is still taken when it holds objects and a
    // catalog: its start was lost, not its pages.
    if (const OpenFailure failure = RebuildOnOpen(OpenFailure::NotPdf); failure != OpenFailure::None) {
      return failure;
    }
    if (!DictFind(trailer_, "Root") && FindCatalogByScan() <= 0) return OpenFailure::NotPdf;
    return FinishOpen();
  }
  double number = 0;
  const std::int64_t after = FindStartxref(data_, number);
  // Only the last "startxref" describes the whole file: when it has no
  // number, or objects follow it (an update cut off before its table), an
  // earlier one would show the file as it was before its newest update.
  const std::size_t last = data_.view().rfind("startxref");
  if (after < 0 || static_cast<std::size_t>(after) != last + 9 ||
      data_.view().find("obj", last) != std::string_view::npos) {
    return RebuildOnOpen(OpenFailure::NoStartxref);
  }
  const std::int64_t offset = TruncateTo64(number);
  if (header > 0 && offset >= 0 && offset < static_cast<std::int64_t>(data_.size()) - header &&
      !SectionStartsAt(data_, offset) && SectionStartsAt(data_, offset + header)) {
    // The junk in front came after the file was written: its offsets count
    // from the header.
    data_.DropFront(static_cast<std::size_t>(header));
  }
  if (offset < 0 || offset >= static_cast<std::int64_t>(data_.size())) {
    return RebuildOnOpen(OpenFailure::NoStartxref);
  }
  XrefTable table;
  const bool loaded = LoadXrefSection(offset, table, 0);
  // Objects resolved while loading (an indirect stream Length) were looked up
  // in a table not yet installed; they are read afresh from the real one.
  ResetCaches();
  if (!loaded && table.empty()) return RebuildOnOpen(OpenFailure::BrokenXref);
  xref_ = std::move(table);
  if (!loaded) {
    // The sections read before the chain broke are the newest; the scan
    // only adds the numbers they lack.
    InstallScan(false);
    recovery_ = Recovery::ChainPatched;
    recoveryReason_ = OpenFailure::BrokenXref;
  }
  return FinishOpen();
}

OpenFailure PdfDocument::RebuildOnOpen(OpenFailure failure) {
  ResetCaches();
  if (!InstallScan(true)) return failure;
  recovery_ = Recovery::Rebuilt;
  recoveryReason_ = failure;
  return FinishOpen();
}

OpenFailure PdfDocument::FinishOpen() {
  return DecryptionReady() ? OpenFailure::None : EncryptionRefusal();
}

void PdfDocument::KeepTrailer(const PdfObject& dictionary) {
  if (!trailer_.entries.empty()) return;
  trailer_ = dictionary;
  trailer_.kind = PdfKind::Dictionary;
  trailer_.streamData.clear();
}

bool PdfDocument::FollowPrev(const PdfObject& dictionary, XrefTable& table, std::int32_t depth) {
  const PdfDictEntry* prev = DictFind(dictionary, "Prev");
  if (!prev || prev->value.kind != PdfKind::Number) return true;
  return LoadXrefSection(TruncateTo64(prev->value.number), table, depth + 1);
}

bool PdfDocument::LoadXrefSection(std::int64_t offset, XrefTable& table, std::int32_t depth) {
  // A Prev chain longer than this, or a cycle, fails the whole load; the
  // recursion is bounded by the same limit.
  if (depth > kMaxPrevDepth || offset < 0 || offset >= static_cast<std::int64_t>(data_.size())) {
    return false;
  }
  PdfLexer lexer(data_.data() + offset, data_.size() - static_cast<std::uint64_t>(offset));
  lexer.SkipWhitespace();
  if (lexer.LookingAt("xref")) {
    return LoadClassicSection(static_cast<std::uint64_t>(offset) + lexer.pos + 4, table, depth);
  }
  return LoadStreamSection(offset, table, depth);
}

bool PdfDocument::LoadClassicSection(std::uint64_t pos, XrefTable& table, std::int32_t depth) {
  PdfLexer lexer(data_.data(), data_.size());
  lexer.pos = pos;
  if (!ReadClassicXrefTable(lexer, table)) return false;
  lexer.pos += 7;
  PdfObject dictionary;
  if (!ParseDictionaryLenient(lexer, dictionary)) return false;
  KeepTrailer(dictionary);
  return FollowPrev(dictionary, table, depth);
}
