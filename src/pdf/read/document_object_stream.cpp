// Objects stored inside object streams, as GetObject reads them: the
// container found in the cache (or decoded and kept by its dictionary when
// the cache has no room for it), its data decoded within the bounds of
// limits.h, its header read once, and the object parsed at its index.
#include "pdf/read/document.h"

#include <algorithm>
#include <limits>

#include "base/byte_budget.h"

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/object_stream.h"
#include "pdf/read/object_stream_offsets.h"
#include "pdf/read/parser.h"

namespace {

// The value of the first `key` entry truncated to 32 bits, or `missing` when
// it is absent or not a Number.
std::int32_t NumberOr(const PdfObject& dict, const char* key, std::int32_t missing) {
  const PdfDictEntry* e = DictFind(dict, key);
  return e && e->value.kind == PdfKind::Number ? TruncateTo32(e->value.number) : missing;
}

// Where the objects of an object stream really start: past the header's
// `n` pairs of numbers and the white space after them; 0 when the data does
// not begin with that many numbers.
std::int64_t HeaderEnd(const std::string& decoded, std::int32_t n) {
  PdfLexer lexer(decoded);
  for (std::int32_t j = 0; j < 2 * n; ++j) {
    double value = 0;
    if (!lexer.ReadNumber(value)) return 0;
  }
  lexer.SkipWhitespace();
  return static_cast<std::int64_t>(lexer.pos);
}

ByteBudget& ProcessObjectStreamBudget() {
  static ByteBudget budget(kProcessObjectStreamBytes);
  return budget;
}

// A decode's share of the process's budget, held while it decodes. A decode
// that needs another object first (a reference in its parameters, inside
// another object stream) runs on the share already held: waiting for a
// second one while holding the first could wait for ever.
thread_local bool t_holdsShare = false;

class DecodeShare {
 public:
  explicit DecodeShare(std::uint64_t bytes) {
    if (t_holdsShare) return;
    ticket_ = ProcessObjectStreamBudget().Acquire(bytes);
    t_holdsShare = mine_ = true;
  }
  ~DecodeShare() {
    if (mine_) t_holdsShare = false;
  }
  DecodeShare(const DecodeShare&) = delete;
  DecodeShare& operator=(const DecodeShare&) = delete;

 private:
  ByteBudget::Ticket ticket_;
  bool mine_ = false;
};

}  // namespace

std::uint64_t PdfDocument::ObjectStreamBound() const {
  return std::min<std::uint64_t>(kObjectStreamBytesPerFileByte * data_.size() + kObjectStreamSlack,
                                 kMaxInflatedSize);
}

const std::string* PdfDocument::ObjectStreamData(std::int32_t num, const PdfObject& container) {
  auto cached = streamCache_.find(num);
  if (cached != streamCache_.end()) return &cached->second;
  if (refusedObjectStreams_.count(num) != 0) return nullptr;
  const std::uint64_t bound = ObjectStreamBound();
  // Streams released and asked for again are decoded again, up to a limit.
  bool tooLarge = decodedBytes_ > kObjectStreamDecodeRounds * bound;
  std::string decoded;
  if (!tooLarge) {
    DecodeShare share(bound);
    decoded = DecodeObjectStream(*this, container, bound, tooLarge);
  }
  if (tooLarge) {
    refusedObjectStreams_.insert(num);
    ++objectStreamsRefused_;
    return nullptr;
  }
  decodedBytes_ += decoded.size();
  if (streamCacheBytes_ + decoded.size() > bound) {
    streamCache_.clear();  // each fits the bound alone: this one is always kept
    streamCacheBytes_ = 0;
  }
  streamCacheBytes_ += decoded.size();
  return &streamCache_.emplace(num, std::move(decoded)).first->second;
}

PdfObject PdfDocument::ReadFromObjectStream(std::int32_t num, const XrefEntry& entry) {
  if (entry.offset < std::numeric_limits<std::int32_t>::min() ||
      entry.offset > std::numeric_limits<std::int32_t>::max()) {
    return PdfObject();
  }
  const std::int32_t containerNum = static_cast<std::int32_t>(entry.offset);
  const std::int32_t index = entry.gen;
  auto member = objectStreamMembers_.find(num);
  if (member != objectStreamMembers_.end()) {
    PdfObject object = std::move(member->second);
    memberBytes_ -= std::min(memberBytes_, ApproximateBytes(object));
    objectStreamMembers_.erase(member);
    return object;
  }
  // The container is looked at in the cache rather than copied: a stream of
  // many objects would otherwise be copied once for each of them.
  if (refusedObjectStreams_.count(containerNum) != 0) return PdfObject();
  const PdfObject* found = nullptr;
  auto containerIt = objectCache_.find(containerNum);
  auto notKept = objectStreamsNotKept_.find(containerNum);
  // A dictionary kept without its data is of no use once its decoded data
  // was released: the container is read again.
  if (notKept != objectStreamsNotKept_.end() && streamCache_.count(containerNum) == 0) {
    objectStreamsNotKept_.erase(notKept);
    notKept = objectStreamsNotKept_.end();
  }
  if (containerIt != objectCache_.end()) {
    found = &containerIt->second;  // map nodes stay put while the cache grows
  } else if (notKept != objectStreamsNotKept_.end()) {
    found = &notKept->second;
  } else {
    PdfObject read = GetObject(containerNum);
    containerIt = objectCache_.find(containerNum);  // absent while it is being resolved
    if (containerIt != objectCache_.end()) {
      found = &containerIt->second;
    } else if (answeredUncached_.count(containerNum) != 0 && read.kind == PdfKind::Stream) {
      // The cache had no room for it: its data is decoded now and only its
      // dictionary kept, so that its other objects neither read it again
      // (each time counting against the parse budget) nor come out Null.
      if (!ObjectStreamData(containerNum, read)) return PdfObject();
      read.streamData = std::string();
      found = &objectStreamsNotKept_.emplace(containerNum, std::move(read)).first->second;
    }
  }
  if (!found || found->kind != PdfKind::Stream) return PdfObject();
  const PdfObject& container = *found;

  const std::string* data = ObjectStreamData(containerNum, container);
  if (!data) return PdfObject();
  const std::string& decoded = *data;
  LogDebugDiagnostic(u"[dbg] obj%d -> ObjStm%d idx%d: stmType=%d raw=%d N=%d First=%d\n", num,
                     containerNum, index, static_cast<int>(container.kind),
                     static_cast<std::int32_t>(decoded.size()), NumberOr(container, "N", -1),
                     NumberOr(container, "First", -1));

  const PdfDictEntry* nEntry = DictFind(container, "N");
  const PdfDictEntry* firstEntry = DictFind(container, "First");
  if (!nEntry || !firstEntry || decoded.empty()) return PdfObject();
  const std::int32_t n = nEntry->value.kind == PdfKind::Number ? TruncateTo32(nEntry->value.number) : 0;
  const std::int64_t first =
      firstEntry->value.kind == PdfKind::Number ? TruncateTo64(firstEntry->value.number) : 0;

  const std::vector<double>& offsets = ObjectStreamOffsets(containerNum, decoded, n, first);
  if (index < 0 || static_cast<std::size_t>(index) >= offsets.size()) return PdfObject();
  PdfObject object = ParseObjectStreamMember(decoded, first, offsets[static_cast<std::size_t>(index)]);
  if (decoded.size() > kObjectStreamKeepBytes) ReleaseLargeObjectStream(containerNum, decoded, n, first, num);
  return object;
}

const std::vector<double>& PdfDocument::ObjectStreamOffsets(std::int32_t num, const std::string& decoded,
                                                            std::int32_t n, std::int64_t first) {
  // The header is read once per container: the offsets of its readable
  // pairs, up to n.
  auto header = objectStreamHeaders_.find(num);
  if (header != objectStreamHeaders_.end()) return header->second;
  std::vector<double> offsets;
  for (const ObjectStreamPair& pair : ReadObjectStreamHeader(decoded, n, first)) offsets.push_back(pair.offset);
  // Offsets that disagree with the objects (a writer that counted from the
  // wrong place, a header patched by hand) give way to the objects as they
  // are stored, one after another.
  if (first > 0 && !offsets.empty()) {
    std::vector<std::int64_t> claimed;
    claimed.reserve(offsets.size());
    for (double offset : offsets) claimed.push_back(TruncateTo64(offset));
    if (!ObjectStreamOffsetsAgree(decoded, first, claimed)) {
      // A /First that misses the end of the header cuts its last numbers
      // and starts every object in the wrong place: the header then says
      // where the objects start. Offsets stay relative to the declared one.
      const std::int64_t end = HeaderEnd(decoded, n);
      const std::int64_t start = end > 0 && end != first ? end : first;
      std::vector<std::int64_t> own;
      for (const ObjectStreamPair& pair : ReadObjectStreamHeader(decoded, n, start)) {
        own.push_back(TruncateTo64(pair.offset));
      }
      if (start != first && own.size() >= offsets.size() && ObjectStreamOffsetsAgree(decoded, start, own)) {
        offsets.clear();
        for (std::int64_t offset : own) offsets.push_back(static_cast<double>(offset + start - first));
      } else {
        std::vector<std::int64_t> stored = SequentialObjectOffsets(decoded, start, n);
        if (stored.size() >= offsets.size()) {
          offsets.clear();
          for (std::int64_t offset : stored) offsets.push_back(static_cast<double>(offset + start - first));
        }
      }
    }
  }
  return objectStreamHeaders_.emplace(num, std::move(offsets)).first->second;
}

PdfObject PdfDocument::ParseObjectStreamMember(const std::string& decoded, std::int64_t first, double at) {
  const std::int64_t offset = TruncateTo64(at);
  const std::int64_t length = static_cast<std::int64_t>(decoded.size());
  // first + offset inside the data, without overflowing.
  if (offset > std::numeric_limits<std::int64_t>::max() - first) return PdfObject();
  const std::int64_t start = first + offset;
  if (start < 0 || start >= length || OverParseBudget()) return PdfObject();
  PdfLexer lexer(decoded.data() + start, static_cast<std::uint64_t>(length - start));
  PdfObject object;
  lexer.valuesLeft = kMaxValuesPerObject;
  const bool parsed = ParseObject(lexer, object);
  parsedBytes_ += lexer.pos;
  if (!parsed) return PdfObject();
  return object;
}

void PdfDocument::ReleaseLargeObjectStream(std::int32_t num, const std::string& decoded, std::int32_t n,
                                           std::int64_t first, std::int32_t asked) {
  const std::vector<double>& offsets = ObjectStreamOffsets(num, decoded, n, first);
  const std::vector<ObjectStreamPair> pairs = ReadObjectStreamHeader(decoded, n, first);
  const std::uint64_t bound = ObjectStreamBound();
  const std::size_t count = std::min(pairs.size(), offsets.size());
  for (std::size_t l = 0; l < count && memberBytes_ < bound; ++l) {
    const std::int32_t member = TruncateTo32(pairs[l].number);
    if (member == asked || objectCache_.count(member) != 0 || objectStreamMembers_.count(member) != 0) continue;
    auto entry = xref_.find(member);
    if (entry == xref_.end() || entry->second.type != 2 || entry->second.offset != num ||
        entry->second.gen != static_cast<std::int32_t>(l)) {
      continue;
    }
    PdfObject object = ParseObjectStreamMember(decoded, first, offsets[l]);
    memberBytes_ += ApproximateBytes(object);
    objectStreamMembers_.emplace(member, std::move(object));
  }
  ReleaseObjectStreamData(num);
}

void PdfDocument::ReleaseObjectStreamData(std::int32_t num) {
  auto kept = streamCache_.find(num);
  if (kept == streamCache_.end()) return;
  streamCacheBytes_ -= kept->second.size();
  streamCache_.erase(kept);
}
