// Object streams: decoding one whatever predictor it declares, reading its
// header, and counting the readable pairs of that header.
#include "pdf/read/object_stream.h"

#include <algorithm>

#include "pdf/read/lexer.h"
#include "pdf/read/stream_decode.h"

std::string DecodeObjectStream(PdfDocument& document, const PdfObject& stream, std::uint64_t most,
                               bool& tooLarge) {
  // Inflated once: the same bytes serve every reading below.
  const DecodeParms declared = ReadDecodeParms(stream, DecodeParmsForms::ArrayOrReference, &document);
  std::string base;
  if (IsFlateEncoded(stream)) {
    // Data that stops inflating part way (a flipped bit, a cut tail, a
    // checksum that no longer matches) still holds the objects before the
    // damage.
    bool whole = true;
    base = InflateReadableWithin(stream, most, tooLarge, whole);
    if (tooLarge) base.clear();
  } else if (stream.streamData.size() <= most) {
    base = std::string(stream.streamData.view());
  } else {
    tooLarge = true;
  }
  // Without a predictor the inflated bytes are the result, not a copy of it.
  const bool plain = declared.predictor == 1;
  std::string result = plain ? std::move(base) : UndoPredictor(base, declared);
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
  if (plain) base = result;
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
