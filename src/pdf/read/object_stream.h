// Object streams: decoding one, whatever predictor it declares, and counting
// the readable pairs of its header. PdfDocument::GetObject reads the objects
// inside them through these (document_object_stream.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/read/object.h"

class PdfDocument;

// The decoded bytes of an object stream (DecodeStreamData, references in its
// parameters resolved through `document`). When that reading's header does
// not hold N valid pairs, other predictor readings of the same inflated bytes
// are tried and the one with the most valid pairs is kept; those readings take
// colours, bits and columns from a DecodeParms dictionary written directly in
// the stream, and without declared Columns only predictor 1 is tried.
// Data beyond `most` bytes is refused: empty, with `tooLarge` set.
std::string DecodeObjectStream(PdfDocument& document, const PdfObject& stream, std::uint64_t most,
                               bool& tooLarge);

struct ObjectStreamPair {
  double number = 0;
  double offset = 0;  // from `first`
};

// The leading 'number offset' pairs of an object-stream header that read as
// two numbers, at most n, stopping at the first that does not. The header is
// the first `first` bytes of `decoded` (all of it when shorter; nothing when
// `first` is not positive). Nothing is checked against the data.
std::vector<ObjectStreamPair> ReadObjectStreamHeader(const std::string& decoded, std::int32_t n,
                                                     std::int64_t first);

// How many leading 'number offset' pairs of an object-stream header (the
// first `first` bytes) are readable and point inside `bytes`, at most n.
std::int32_t CountObjectStreamPairs(const std::string& bytes, std::int32_t n, std::int64_t first);
