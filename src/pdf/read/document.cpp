#include "pdf/read/document.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/parser.h"

namespace {

constexpr std::string_view kEndstream = "endstream";

}  // namespace

void PdfDocument::ResetCaches() {
  objectCache.clear();
  streamCache.clear();
  objectStreamHeaders_.clear();
  objectStreamsNotKept_.clear();
  answeredUncached_.clear();
  cachedBytes_ = 0;
}

bool PdfDocument::OverParseBudget() const {
  if (reanswering_) return false;
  return parsedBytes_ > kParseBudgetFactor * (data.size() + decodedBytes_) + kParseBudgetSlack;
}

namespace {

// About what a value takes in memory: the records and the text they hold.
std::uint64_t ApproximateBytes(const PdfObject& value) {
  std::uint64_t bytes = 0;
  std::vector<const PdfObject*> pending = {&value};
  while (!pending.empty()) {
    const PdfObject* v = pending.back();
    pending.pop_back();
    bytes += sizeof(PdfObject) + v->text.capacity() + v->streamData.footprint() +
             v->entries.capacity() * (sizeof(PdfDictEntry) - sizeof(PdfObject));
    for (const PdfObject& item : v->items) pending.push_back(&item);
    for (const PdfDictEntry& entry : v->entries) {
      bytes += entry.key.capacity();
      pending.push_back(&entry.value);
    }
  }
  return bytes;
}

}  // namespace

std::int64_t PdfDocument::FindEndstream(std::int64_t from) {
  if (!endstreamsIndexed_) {
    endstreams_.clear();
    std::string_view all(data);
    for (std::size_t at = all.find(kEndstream); at != std::string_view::npos;
         at = all.find(kEndstream, at + 1)) {
      endstreams_.push_back(static_cast<std::int64_t>(at));
    }
    endstreamsIndexed_ = true;
  }
  auto it = std::lower_bound(endstreams_.begin(), endstreams_.end(), from);
  return it == endstreams_.end() ? -1 : *it;
}

bool PdfDocument::ParseObjectAt(std::int64_t offset, PdfObject& object, std::int32_t* headerNumber) {
  if (!ParseIndirectAt(offset, object, true, headerNumber)) return false;
  DecryptParsed(offset, object);
  return true;
}

bool PdfDocument::ParseIndirectAt(std::int64_t offset, PdfObject& object, bool copyStreamData,
                                  std::int32_t* headerNumber, std::int64_t* end) {
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  if (offset < 0 || offset >= size || OverParseBudget()) return false;
  PdfLexer lexer(data.data() + offset, static_cast<std::uint64_t>(size - offset));
  double num = 0;
  double gen = 0;
  bool header = lexer.ReadNumber(num) && lexer.ReadNumber(gen);
  if (header) {
    lexer.SkipWhitespace();
    header = lexer.LookingAt("obj");
  }
  if (!header) {
    parsedBytes_ += lexer.pos;
    return false;
  }
  lexer.pos += 3;
  if (headerNumber) *headerNumber = TruncateTo32(num);
  // The same bytes fail the same way: many entries naming one offset whose
  // object cannot be parsed (too many values, say) cost one parse, not one each.
  if (unparsableOffsets_.count(offset) != 0) return false;
  object = PdfObject();
  lexer.valuesLeft = kMaxValuesPerObject;
  const bool parsed = ParseObject(lexer, object);
  parsedBytes_ += lexer.pos;
  if (!parsed) {
    unparsableOffsets_.insert(offset);
    return false;
  }
  if (object.kind != PdfKind::Dictionary) return true;

  lexer.SkipWhitespace();
  if (!lexer.LookingAt("stream")) return true;
  lexer.pos += 6;
  if (!lexer.AtEnd() && lexer.Peek() == '\r') ++lexer.pos;
  if (!lexer.AtEnd() && lexer.Peek() == '\n') ++lexer.pos;
  const std::int64_t start = offset + static_cast<std::int64_t>(lexer.pos);

  std::int64_t length = -1;
  if (const PdfDictEntry* e = DictFind(object, "Length")) {
    if (e->value.kind == PdfKind::Number) {
      length = TruncateTo64(e->value.number);
    } else if (e->value.kind == PdfKind::Reference) {
      PdfObject resolved = GetObject(e->value.refNum);
      if (resolved.kind == PdfKind::Number) length = TruncateTo64(resolved.number);
    }
  }
  // A Length is trusted when "endstream" follows the data it declares;
  // damaged and hand-edited files often declare 0, or the length before an
  // edit. With no "endstream" anywhere after (a cut-off file) it is all
  // there is to go by.
  const bool lengthFits = length >= 0 && length <= size - start;
  if (lengthFits && (EndstreamFollows(start + length) || FindEndstream(start) < 0)) {
    if (copyStreamData) {
      object.streamData = data.Slice(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
      parsedBytes_ += static_cast<std::uint64_t>(length);
    }
    if (end) *end = start + length;
  } else {
    // No usable Length: the data runs to "endstream", without the line end
    // writers put before it.
    std::int64_t dataEnd = FindEndstream(start);
    if (dataEnd >= 0) {
      if (end) *end = dataEnd;
    } else {
      // A file cut off inside the stream: what is left is the data (a font
      // or an image cut short still draws most of a page).
      dataEnd = size;
    }
    while (dataEnd > start && (data[static_cast<std::size_t>(dataEnd - 1)] == '\r' ||
                               data[static_cast<std::size_t>(dataEnd - 1)] == '\n')) {
      --dataEnd;
    }
    if (copyStreamData) {
      object.streamData = data.Slice(static_cast<std::size_t>(start), static_cast<std::size_t>(dataEnd - start));
      parsedBytes_ += static_cast<std::uint64_t>(dataEnd - start);
    }
  }
  object.kind = PdfKind::Stream;
  return true;
}

bool PdfDocument::EndstreamFollows(std::int64_t at) const {
  if (at < 0 || at > static_cast<std::int64_t>(data.size())) return false;
  PdfLexer lexer(data.data() + at, data.size() - static_cast<std::uint64_t>(at));
  while (!lexer.AtEnd() && IsPdfWhitespace(lexer.Peek())) ++lexer.pos;
  return lexer.LookingAt(kEndstream);
}

PdfObject PdfDocument::GetObject(std::int32_t num) {
  auto cached = objectCache.find(num);
  if (cached != objectCache.end()) return cached->second;
  // A request for a number still being resolved comes from a container or a
  // Length leading back: it yields Null and leaves the cache to the outer call.
  if (resolving_.count(num) != 0 || resolving_.size() >= kMaxResolveNesting) return PdfObject();

  PdfObject result;
  // A number answered before but not kept (the cache was full) is read
  // again outside the parse budget, so that it gets the same answer.
  const bool again = answeredUncached_.count(num) != 0;
  const bool wasReanswering = reanswering_;
  if (again) reanswering_ = true;
  auto entry = xref.find(num);
  if (entry != xref.end()) {
    resolving_.insert(num);
    const XrefEntry e = entry->second;  // the table may not change, but stay safe
    if (e.type == 1) {
      PdfObject parsed;
      std::int32_t header = 0;
      const bool parsedOk = ParseObjectAt(e.offset, parsed, &header);
      if (parsedOk) result = std::move(parsed);
      if (!parsedOk || header != num) NoteHeaderMismatch(num);
    } else if (e.type == 2) {
      result = ReadFromObjectStream(num, e);
    }
    resolving_.erase(num);
  }
  reanswering_ = wasReanswering;
  if (pendingMismatch_ != 0 && resolving_.empty()) {
    // Only the outermost request rebuilds: nested ones may be holding on to
    // cached objects that the rebuild throws away.
    RebuildForHeaderMismatch(pendingMismatch_);
    return GetObject(num);
  }
  if (again) return result;
  // The cache is bounded in bytes: many entries naming one large object
  // would otherwise hold a copy of it each. A Null is always kept (it costs
  // little, and read again past the parse budget it might not stay Null).
  const std::uint64_t bytes = ApproximateBytes(result);
  const std::uint64_t bound = objectCacheBoundForTesting != 0
                                  ? objectCacheBoundForTesting
                                  : kObjectCacheSlack + kObjectCacheBytesPerFileByte * data.size();
  if (result.kind != PdfKind::Null && cachedBytes_ + bytes > bound) {
    answeredUncached_.insert(num);
    return result;
  }
  cachedBytes_ += bytes;
  return objectCache.emplace(num, std::move(result)).first->second;
}

void PdfDocument::NoteHeaderMismatch(std::int32_t num) {
  // The entry points at another object's header, or at none: the table is
  // not to be trusted. What was there stays the answer of this request; the
  // outermost one rebuilds.
  if (!tableFromScan_ && !rebuiltForMismatch_ && !scanning_ && pendingMismatch_ == 0) pendingMismatch_ = num;
}

PdfObject PdfDocument::TakeObjectForImport(std::int32_t num) {
  if (IsCached(num) || answeredUncached_.count(num) != 0) return GetObject(num);
  auto entry = xref.find(num);
  if (entry == xref.end() || entry->second.type != 1) return GetObject(num);
  // Same reading as GetObject's for a type-1 entry: whatever object sits at
  // the offset, or Null when nothing parsable is there.
  PdfObject parsed;
  std::int32_t header = 0;
  const bool parsedOk = ParseObjectAt(entry->second.offset, parsed, &header);
  if (!parsedOk || header != num) {
    NoteHeaderMismatch(num);
    if (pendingMismatch_ != 0 && resolving_.empty()) {
      RebuildForHeaderMismatch(pendingMismatch_);
      return TakeObjectForImport(num);
    }
  }
  if (!parsedOk) return PdfObject();
  return parsed;
}

PdfObject PdfDocument::ResolveDeep(const PdfObject& value, std::int32_t depth) {
  PdfObject current = value;
  while (current.kind == PdfKind::Reference && depth < kMaxReferenceSteps) {
    PdfObject next = GetObject(current.refNum);
    current = std::move(next);
    ++depth;
  }
  return current;
}
