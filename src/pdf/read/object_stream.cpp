// Objects stored inside object streams: decoding the stream, reading its
// header, and parsing the object at an index.
#include "pdf/read/object_stream.h"

#include <algorithm>
#include <limits>

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/document.h"
#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/object_stream_offsets.h"
#include "pdf/read/parser.h"
#include "pdf/read/stream_decode.h"

namespace {

// The value of the first `key` entry truncated to 32 bits, or `missing` when
// it is absent or not a Number.
std::int32_t NumberOr(const PdfObject& dict, const char* key, std::int32_t missing) {
  const PdfDictEntry* e = DictFind(dict, key);
  return e && e->value.kind == PdfKind::Number ? TruncateTo32(e->value.number) : missing;
}

}  // namespace

PdfObject PdfDocument::ReadFromObjectStream(std::int32_t num, const XrefEntry& entry) {
  if (entry.offset < std::numeric_limits<std::int32_t>::min() ||
      entry.offset > std::numeric_limits<std::int32_t>::max()) {
    return PdfObject();
  }
  const std::int32_t containerNum = static_cast<std::int32_t>(entry.offset);
  const std::int32_t index = entry.gen;
  // The container is looked at in the cache rather than copied: a stream of
  // many objects would otherwise be copied once for each of them.
  const PdfObject* found = nullptr;
  auto containerIt = objectCache.find(containerNum);
  auto notKept = objectStreamsNotKept_.find(containerNum);
  if (containerIt != objectCache.end()) {
    found = &containerIt->second;  // map nodes stay put while the cache grows
  } else if (notKept != objectStreamsNotKept_.end()) {
    found = &notKept->second;
  } else {
    PdfObject read = GetObject(containerNum);
    containerIt = objectCache.find(containerNum);  // absent while it is being resolved
    if (containerIt != objectCache.end()) {
      found = &containerIt->second;
    } else if (answeredUncached_.count(containerNum) != 0 && read.kind == PdfKind::Stream) {
      // The cache had no room for it: its data is decoded now and only its
      // dictionary kept, so that its other objects neither read it again
      // (each time counting against the parse budget) nor come out Null.
      if (streamCache.count(containerNum) == 0) {
        decodedBytes_ += streamCache.emplace(containerNum, DecodeObjectStream(*this, read)).first->second.size();
      }
      read.streamData = std::string();
      found = &objectStreamsNotKept_.emplace(containerNum, std::move(read)).first->second;
    }
  }
  if (!found || found->kind != PdfKind::Stream) return PdfObject();
  const PdfObject& container = *found;

  auto cached = streamCache.find(containerNum);
  if (cached == streamCache.end()) {
    cached = streamCache.emplace(containerNum, DecodeObjectStream(*this, container)).first;
    decodedBytes_ += cached->second.size();
  }
  const std::string& decoded = cached->second;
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

  // The header is read once per container: the offsets of its readable
  // pairs, up to n.
  auto header = objectStreamHeaders_.find(containerNum);
  if (header == objectStreamHeaders_.end()) {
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
        std::vector<std::int64_t> stored = SequentialObjectOffsets(decoded, first, n);
        if (stored.size() >= offsets.size()) {
          offsets.assign(stored.begin(), stored.end());
        }
      }
    }
    header = objectStreamHeaders_.emplace(containerNum, std::move(offsets)).first;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= header->second.size()) return PdfObject();

  const std::int64_t offset = TruncateTo64(header->second[static_cast<std::size_t>(index)]);
  const std::int64_t length = static_cast<std::int64_t>(decoded.size());
  // first + offset inside the data, without overflowing.
  if (offset > std::numeric_limits<std::int64_t>::max() - first) return PdfObject();
  const std::int64_t at = first + offset;
  if (at < 0 || at >= length || OverParseBudget()) return PdfObject();
  PdfLexer lexer(decoded.data() + at, static_cast<std::uint64_t>(length - at));
  PdfObject object;
  lexer.valuesLeft = kMaxValuesPerObject;
  const bool parsed = ParseObject(lexer, object);
  parsedBytes_ += lexer.pos;
  if (!parsed) return PdfObject();
  return object;
}

std::string DecodeObjectStream(PdfDocument& document, const PdfObject& stream) {
  // Inflated once: the same bytes serve every reading below.
  const DecodeParms declared = ReadDecodeParms(stream, DecodeParmsForms::ArrayOrReference, &document);
  const std::string base = UndoFilter(stream);
  std::string result = UndoPredictor(base, declared);
  const PdfDictEntry* nEntry = DictFind(stream, "N");
  const PdfDictEntry* firstEntry = DictFind(stream, "First");
  if (!nEntry || !firstEntry || nEntry->value.kind != PdfKind::Number ||
      firstEntry->value.kind != PdfKind::Number) {
    return result;
  }
  const std::int32_t n = TruncateTo32(nEntry->value.number);
  const std::int64_t first = TruncateTo64(firstEntry->value.number);
  std::int32_t best = CountObjectStreamPairs(result, n, first);
  if (best >= n) return result;

  // The declared reading does not hold n header pairs: damaged or oddly
  // written files often carry the wrong predictor, so try the others.
  const DecodeParms parms = ReadDecodeParms(stream, DecodeParmsForms::DirectDictionary);
  if (base.empty()) return result;
  for (std::int32_t p : PredictorCandidates()) {
    if (p != 1 && parms.columns <= 0) continue;
    std::string candidate = UndoPredictor(base, p, parms.colors, parms.bitsPerComponent, parms.columns);
    const std::int32_t c = CountObjectStreamPairs(candidate, n, first);
    if (c > best) {
      result = std::move(candidate);
      best = c;
    }
    if (best >= n) break;
  }
  return result;
}

std::vector<ObjectStreamPair> ReadObjectStreamHeader(const std::string& decoded, std::int32_t n,
                                                     std::int64_t first) {
  std::vector<ObjectStreamPair> pairs;
  const std::uint64_t headerSize =
      first <= 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(first), decoded.size());
  PdfLexer lexer(decoded.data(), headerSize);
  for (std::int32_t j = 0; j < n; ++j) {
    ObjectStreamPair pair;
    if (!lexer.ReadNumber(pair.number) || !lexer.ReadNumber(pair.offset)) break;
    pairs.push_back(pair);
  }
  return pairs;
}

std::int32_t CountObjectStreamPairs(const std::string& bytes, std::int32_t n, std::int64_t first) {
  if (bytes.empty() || n <= 0 || first <= 0 || static_cast<std::uint64_t>(first) > bytes.size()) {
    return 0;
  }
  // Walked in place rather than through ReadObjectStreamHeader: this runs
  // for every predictor reading tried and needs no list.
  const std::int64_t length = static_cast<std::int64_t>(bytes.size());
  PdfLexer lexer(bytes.data(), static_cast<std::uint64_t>(first));
  std::int32_t count = 0;
  while (count < n) {
    double number = 0;
    double offset = 0;
    if (!lexer.ReadNumber(number) || !lexer.ReadNumber(offset)) break;
    if (offset < 0) break;
    if (TruncateTo64(offset) >= length - first) break;
    ++count;
  }
  return count;
}
