// Stream decoding for the two kinds of stream the reader needs decoded
// (cross-reference and object streams): FlateDecode through zlib, and the
// TIFF and PNG predictors. Pure functions; nothing here fails loudly and
// nothing writes a diagnostic line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pdf/read/object.h"

// The order in which other predictor readings are tried when the declared
// one gives implausible data.
inline constexpr std::array<std::int32_t, 7> kPredictorCandidates = {1, 15, 12, 11, 13, 14, 2};
inline constexpr const std::array<std::int32_t, 7>& PredictorCandidates() {
  return kPredictorCandidates;
}

// A decoded cross-reference or object stream larger than this counts as a
// failed inflate: real files come nowhere near it, crafted ones must not
// exhaust memory.
inline constexpr std::uint64_t kMaxInflatedSize = std::uint64_t{1} << 30;

// True when the first Filter entry is the name FlateDecode, or an array
// holding that name anywhere (other filters of the array are not applied).
bool IsFlateEncoded(const PdfObject& stream);

// Inflates zlib-wrapped streamData. Empty on any failure: corrupt, truncated
// or raw-deflate data, a bad checksum, or output beyond 128 times
// (4 x raw + 1024) bytes or beyond kMaxInflatedSize. No partial output.
// Bytes after the end of the zlib stream are ignored.
std::string InflateData(const PdfObject& stream);

struct DecodeParms {
  std::int32_t predictor = 1;
  std::int32_t colors = 1;
  std::int32_t bitsPerComponent = 8;
  std::int32_t columns = 0;  // 0: none declared
};

// From the first DecodeParms entry (or, when there is none, the first DP):
// only a Dictionary is used; anything else leaves the defaults.
DecodeParms ReadDecodeParms(const PdfObject& stream);

// Undoes predictor 2 (TIFF), 10-14 (one PNG filter for every row, rows
// without type bytes) or 15 (a type byte per row). Any other predictor
// returns the input unchanged. Never longer than the input.
std::string UndoPredictor(const std::string& bytes, std::int32_t predictor, std::int32_t colors,
                          std::int32_t bitsPerComponent, std::int32_t columns);

// Un-filters one PNG row in place against the already un-filtered previous
// row (shorter or empty counts as zeros). Types 1 Sub, 2 Up, 3 Average,
// 4 Paeth; any other type leaves the row as it is.
void UnfilterPngRow(std::span<unsigned char> row, std::span<const unsigned char> previous,
                    std::int32_t filterType, std::int64_t bytesPerPixel);

// How many leading 'number offset' pairs of an object-stream header (the
// first `first` bytes) are readable and point inside `bytes`, at most n.
std::int32_t CountObjectStreamPairs(const std::string& bytes, std::int32_t n, std::int64_t first);
