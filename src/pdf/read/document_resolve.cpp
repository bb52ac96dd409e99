// Resolving objects by number: the table entry, the header check that
// rebuilds a table pointing at the wrong objects, the object cache and its
// bound in bytes, and following references.
#include "pdf/read/document.h"

#include <vector>

#include "pdf/read/limits.h"

void PdfDocument::ResetCaches() {
  objectCache_.clear();
  streamCache_.clear();
  streamCacheBytes_ = 0;
  refusedObjectStreams_.clear();
  objectStreamHeaders_.clear();
  objectStreamsNotKept_.clear();
  objectStreamMembers_.clear();
  memberBytes_ = 0;
  answeredUncached_.clear();
  cachedBytes_ = 0;
}

std::uint64_t PdfDocument::ApproximateBytes(const PdfObject& value) {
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

PdfObject PdfDocument::GetObject(std::int32_t num) {
  auto cached = objectCache_.find(num);
  if (cached != objectCache_.end()) return cached->second;
  // A request for a number still being resolved comes from a container or a
  // Length leading back: it yields Null and leaves the cache to the outer call.
  if (resolving_.count(num) != 0 || resolving_.size() >= kMaxResolveNesting) return PdfObject();

  PdfObject result;
  // A number answered before but not kept (the cache was full) is read
  // again outside the parse budget, so that it gets the same answer.
  const bool again = answeredUncached_.count(num) != 0;
  const bool wasReanswering = reanswering_;
  if (again) reanswering_ = true;
  auto entry = xref_.find(num);
  if (entry != xref_.end()) {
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
  const std::uint64_t bound = objectCacheBound_ != 0
                                  ? objectCacheBound_
                                  : kObjectCacheSlack + kObjectCacheBytesPerFileByte * data_.size();
  if (result.kind != PdfKind::Null && cachedBytes_ + bytes > bound) {
    answeredUncached_.insert(num);
    return result;
  }
  cachedBytes_ += bytes;
  return objectCache_.emplace(num, std::move(result)).first->second;
}

void PdfDocument::NoteHeaderMismatch(std::int32_t num) {
  // The entry points at another object's header, or at none: the table is
  // not to be trusted. What was there stays the answer of this request; the
  // outermost one rebuilds.
  if (!tableFromScan_ && !rebuiltForMismatch_ && !scanning_ && pendingMismatch_ == 0) pendingMismatch_ = num;
}

PdfObject PdfDocument::TakeObjectForImport(std::int32_t num) {
  if (IsCached(num) || answeredUncached_.count(num) != 0) return GetObject(num);
  auto entry = xref_.find(num);
  if (entry == xref_.end() || entry->second.type != 1) return GetObject(num);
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

const std::string* PdfDocument::DecodedObjectStream(std::int32_t num) const {
  auto found = streamCache_.find(num);
  return found == streamCache_.end() ? nullptr : &found->second;
}
