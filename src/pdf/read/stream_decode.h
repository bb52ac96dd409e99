// Decoding stream data: the FlateDecode filter through zlib, the TIFF and PNG
// predictors, and the one reading of a stream's decode parameters. Nothing
// here fails loudly and nothing writes a diagnostic line; a failed inflate is
// empty data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pdf/read/object.h"

class PdfDocument;

// The order in which other predictor readings are tried when the declared
// one gives implausible data.
inline constexpr std::array<std::int32_t, 7> kPredictorCandidates = {1, 15, 12, 11, 13, 14, 2};
inline constexpr const std::array<std::int32_t, 7>& PredictorCandidates() {
  return kPredictorCandidates;
}

// True when the first Filter entry is the name FlateDecode, or an array
// holding that name anywhere (other filters of the array are not applied).
bool IsFlateEncoded(const PdfObject& stream);

// Inflates zlib-wrapped streamData. Empty on any failure: corrupt, truncated
// or raw-deflate data, a bad checksum, or output beyond the bounds of
// pdf/read/limits.h (128 times (4 x raw + 1024) bytes, 1 GiB). No partial
// output. Bytes after the end of the zlib stream are ignored.
std::string InflateData(const PdfObject& stream);

// The bytes a zlib-wrapped streamData inflates to before its first error,
// within the same bounds; `whole` says whether it inflated to its end.
std::string InflateReadable(const PdfObject& stream, bool& whole);
// InflateReadable, also refusing output beyond `most` bytes: that sets
// `tooLarge` (left alone otherwise) and whatever came out is not to be used.
std::string InflateReadableWithin(const PdfObject& stream, std::uint64_t most, bool& tooLarge, bool& whole);

// The stream's bytes with its filter undone and no predictor applied:
// InflateData when IsFlateEncoded (empty when that fails), the raw bytes
// otherwise.
std::string UndoFilter(const PdfObject& stream);

// UndoFilter's first `wanted` bytes, inflating no further than that (so the
// data past them is not checked either). For a cross-reference stream, whose
// rows past the declared ones are never read: a few kilobytes can claim to
// inflate to a gigabyte.
std::string UndoFilterPrefix(const PdfObject& stream, std::uint64_t wanted);

struct DecodeParms {
  std::int32_t predictor = 1;
  std::int32_t colors = 1;
  std::int32_t bitsPerComponent = 8;
  std::int32_t columns = 0;  // 0: none declared (the predictors count it as 1)
};

// Which written forms of the parameters a reading accepts.
enum class DecodeParmsForms {
  // Only a dictionary written directly as the entry's value. The predictor
  // searches over cross-reference streams and the retry of object streams
  // read this way: a cross-reference stream is decoded while its section is
  // loading, when a reference would resolve against a table not yet in
  // place, and what the searches choose (the declared values they start from
  // and print, whether an object stream without declared Columns is retried
  // under the row predictors) rests on this reading.
  DirectDictionary,
  // Also the first item of an array, and a reference (the entry's value or
  // that first item) resolved through the document when one is given. The
  // plain decoding of a stream's data reads this way.
  ArrayOrReference,
};

// The first DecodeParms entry (or, when there is none, the first DP) in the
// accepted `forms`; a value of any other form, a resolved reference that is
// not a Dictionary, and parameters that are not Numbers leave the defaults.
// `document` is only used by ArrayOrReference; nullptr follows no reference.
DecodeParms ReadDecodeParms(const PdfObject& stream, DecodeParmsForms forms = DecodeParmsForms::DirectDictionary,
                            PdfDocument* document = nullptr);

// Undoes predictor 2 (TIFF), 10-14 (one PNG filter for every row, rows
// without type bytes) or 15 (a type byte per row). Any other predictor
// returns the input unchanged. Never longer than the input.
std::string UndoPredictor(const std::string& bytes, std::int32_t predictor, std::int32_t colors,
                          std::int32_t bitsPerComponent, std::int32_t columns);
// The same with the predictor and row geometry of `parms`.
std::string UndoPredictor(const std::string& bytes, const DecodeParms& parms);

// Un-filters one PNG row in place against the already un-filtered previous
// row (shorter or empty counts as zeros). Types 1 Sub, 2 Up, 3 Average,
// 4 Paeth; any other type leaves the row as it is.
void UnfilterPngRow(std::span<unsigned char> row, std::span<const unsigned char> previous,
                    std::int32_t filterType, std::int64_t bytesPerPixel);

// The decoded bytes of `stream`: UndoFilter, then the predictor of its
// parameters read in the ArrayOrReference forms (`document`, when given,
// resolves their references). Empty when the inflate fails.
std::string DecodeStreamData(const PdfObject& stream, PdfDocument* document);
