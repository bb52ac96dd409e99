/*
 * Turns a stream's stored bytes into decoded ones in two stages: zlib inflation, then the
 * predictor that reverses row-wise differencing. One bounded loop does all the inflating, and thin
 * wrappers choose how much output to ask for and whether partial output survives an error. The
 * parameters are read separately from the data, so a caller can try other predictors on bytes
 * already inflated. DecodeStreamData chains the stages with the declared parameters. No state is
 * kept between calls.
 */
#include "pdf/read/stream_decode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "pdf/read/document.h"
#include "pdf/read/limits.h"

bool IsFlateEncoded(const PdfObject& stream) {
  const PdfDictEntry* filter = DictFind(stream, "Filter");
  if (!filter) return false;
  const PdfObject& v = filter->value;
  if (v.kind == PdfKind::Name) return v.text == "FlateDecode";
  if (v.kind == PdfKind::Array) {
    for (const PdfObject& item : v.items) {
      if (item.kind == PdfKind::Name && item.text == "FlateDecode") return true;
    }
  }
  return false;
}

namespace {

// Inflates until the stream ends or, when `wanted` is given, until that many
// bytes are out (the rest is neither inflated nor checked). Output beyond
// `most` fails and sets `*tooLarge`. With `whole`, what inflated before a
// failure is kept, and `whole` says whether the data inflated to its end.
std::string Inflate(const PdfObject& stream, std::uint64_t wanted,
                    std::uint64_t most = std::numeric_limits<std::uint64_t>::max(), bool* tooLarge = nullptr,
                    bool* whole = nullptr) {
  // Set before anything can return, so a failed inflateInit also reports an incomplete result.
  if (whole) *whole = false;
  const std::string_view in = stream.streamData.view();
  // The whole-buffer reading: the first capacity is 4 x raw + 1024 and seven
  // doublings follow, so nothing beyond 128 times it can succeed. Inflating in
  // steps gives the same answers without allocating the capacity up front.
  const std::uint64_t firstCapacity =
      static_cast<std::uint64_t>(in.size()) * kInflateBytesPerRawByte + kInflateSlackBytes;
  // For 100 raw bytes the first capacity is 4 x 100 + 1024 = 1424, and 128 times that allows
  // 182272 bytes out, unless kMaxInflatedSize or `most` is lower.
  const std::uint64_t growthLimit = std::min<std::uint64_t>(firstCapacity * kInflateGrowthLimit, kMaxInflatedSize);
  const std::uint64_t limit = std::min(growthLimit, most);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  std::string out;
  std::size_t fed = 0;
  int rc = Z_OK;
  unsigned char chunk[1 << 16];
  bool failed = false;
  while (true) {
    // Input is refilled only once zlib has used up the last piece. Pieces stop at 2^30 bytes
    // because avail_in is a uInt, which may be narrower than size_t.
    if (zs.avail_in == 0 && fed < in.size()) {
      std::size_t piece = std::min<std::size_t>(in.size() - fed, 1u << 30);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + fed));
      zs.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t produced = sizeof chunk - zs.avail_out;
    // Tested before appending, so `out` never grows past the limit. `tooLarge` is set only when
    // the caller's `most` was the binding limit; running into the growth bound counts as an
    // ordinary failure.
    if (out.size() + produced > limit) {
      if (tooLarge && limit == most) *tooLarge = true;
      failed = true;
      break;
    }
    // Appended before the return code is judged, so bytes produced by the call that hit an error
    // are kept for callers passing `whole`.
    out.append(reinterpret_cast<const char*>(chunk), produced);
    if (rc == Z_STREAM_END) break;
    if (out.size() >= wanted) {
      out.resize(static_cast<std::size_t>(wanted));
      break;
    }
    // Other codes end the loop as failures, among them Z_DATA_ERROR for corrupt data or a bad
    // checksum and Z_NEED_DICT, since no preset dictionary is supplied.
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR here means no progress: the input ended before the stream.
    failed = true;
    break;
  }
  inflateEnd(&zs);
  if (whole) *whole = !failed;
  // Without `whole` a caller could not tell partial output from complete output, so it gets
  // nothing.
  if (failed && !whole) return {};
  return out;
}

}  // namespace

std::string InflateData(const PdfObject& stream) { return Inflate(stream, std::numeric_limits<std::uint64_t>::max()); }

std::string InflateReadable(const PdfObject& stream, bool& whole) {
  return Inflate(stream, std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
                 nullptr, &whole);
}

std::string InflateReadableWithin(const PdfObject& stream, std::uint64_t most, bool& tooLarge, bool& whole) {
  return Inflate(stream, std::numeric_limits<std::uint64_t>::max(), most, &tooLarge, &whole);
}

std::string UndoFilter(const PdfObject& stream) {
  return IsFlateEncoded(stream) ? InflateData(stream) : std::string(stream.streamData.view());
}

std::string UndoFilterPrefix(const PdfObject& stream, std::uint64_t wanted) {
  if (IsFlateEncoded(stream)) return Inflate(stream, wanted);
  // The minimum is taken in 64 bits before the cast, so a huge `wanted` is not cut short by a
  // narrower size_t.
  return stream.streamData.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(wanted, stream.streamData.size())));
}

DecodeParms ReadDecodeParms(const PdfObject& stream, DecodeParmsForms forms, PdfDocument* document) {
  DecodeParms parms;
  const PdfDictEntry* entry = DictFind(stream, "DecodeParms");
  // DP counts only when DecodeParms is absent; a DecodeParms of an unaccepted form still hides it
  // and leaves the defaults.
  if (!entry) entry = DictFind(stream, "DP");
  if (!entry) return parms;
  const PdfObject* value = &entry->value;
  PdfObject resolved;  // holds a dictionary reached through a reference
  if (forms == DecodeParmsForms::ArrayOrReference) {
    // Only the first item is looked at. An empty array becomes a null pointer, which the kind
    // check below turns into the defaults.
    if (value->kind == PdfKind::Array) value = value->items.empty() ? nullptr : &value->items[0];
    if (value && value->kind == PdfKind::Reference) {
      if (!document) return parms;
      resolved = document->ResolveDeep(document->GetObject(value->refNum), 1);
      // `value` points into `resolved` from here on, which is why that object is declared outside
      // this block.
      value = &resolved;
    }
  }
  if (!value || value->kind != PdfKind::Dictionary) return parms;
  const PdfObject& d = *value;
  auto take = [&d](const char* key, std::int32_t& field) {
    const PdfDictEntry* e = DictFind(d, key);
    if (e && e->value.kind == PdfKind::Number) field = TruncateTo32(e->value.number);
  };
  take("Predictor", parms.predictor);
  take("Colors", parms.colors);
  take("BitsPerComponent", parms.bitsPerComponent);
  take("Columns", parms.columns);
  return parms;
}

void UnfilterPngRow(std::span<unsigned char> row, std::span<const unsigned char> previous,
                    std::int32_t filterType, std::int64_t bytesPerPixel) {
  if (filterType < 1 || filterType > 4) return;
  // A width below 1 counts as 1. One wider than the row becomes row.size() + 1, so no byte has a
  // left neighbour and the narrowing cast never sees an oversized value.
  const std::size_t bpp = bytesPerPixel < 1 ? 1
                          : static_cast<std::uint64_t>(bytesPerPixel) > row.size()
                              ? row.size() + 1
                              : static_cast<std::size_t>(bytesPerPixel);
  // Must run left to right: row[i - bpp] has to be un-filtered already when it is added. Missing
  // neighbours count as 0.
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int x = row[i];
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = i < previous.size() ? previous[i] : 0;
    const int c = i >= bpp && i - bpp < previous.size() ? previous[i - bpp] : 0;
    int add = 0;
    switch (filterType) {
      case 1: add = a; break;
      case 2: add = b; break;
      // The sum is taken in int, so it does not wrap at 256: a = 200 and b = 100 average to 150.
      case 3: add = (a + b) / 2; break;
      case 4: {
        // These are the distances of the estimate a + b - c from a, b and c. With a = 100, b = 60,
        // c = 50 they are 10, 50 and 60, so a is added. Ties prefer a, then b.
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        add = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        break;
      }
    }
    row[i] = static_cast<unsigned char>((x + add) & 0xFF);
  }
}

namespace {

struct RowGeometry {
  std::int64_t bytesPerPixel = 1;
  std::uint64_t rowLength = 1;  // saturates; never 0
};

// Values below 1 fall back to 1 colour, 8 bits and 1 column. Both results round up to whole bytes:
// 3 colours of 8 bits over 100 columns give 3 and 300, while 1 colour of 1 bit over 10 columns
// gives 1 and 2.
RowGeometry Geometry(std::int32_t colors, std::int32_t bitsPerComponent, std::int32_t columns) {
  const std::int64_t c = colors >= 1 ? colors : 1;
  const std::int64_t bpc = bitsPerComponent >= 1 ? bitsPerComponent : 8;
  const std::int64_t cols = columns >= 1 ? columns : 1;
  const std::int64_t bitsPerPixel = c * bpc;  // at most 2^62
  RowGeometry g;
  g.bytesPerPixel = (bitsPerPixel + 7) / 8;
  const std::uint64_t maxRow = std::numeric_limits<std::uint64_t>::max() / 2;
  // Dividing the bound avoids a product that could overflow 64 bits. The saturated length exceeds
  // the input size, so UndoPredictor takes its early returns.
  if (static_cast<std::uint64_t>(bitsPerPixel) > (maxRow - 7) / static_cast<std::uint64_t>(cols)) {
    g.rowLength = maxRow / 8;  // far beyond any input
  } else {
    g.rowLength = (static_cast<std::uint64_t>(cols) * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8;
  }
  return g;
}

// The span points into `s`, so the string must not be resized while it is in use; UndoPredictor
// sizes its output first.
std::span<unsigned char> Bytes(std::string& s, std::size_t at, std::size_t n) {
  return {reinterpret_cast<unsigned char*>(s.data()) + at, n};
}

}  // namespace

std::string UndoPredictor(const std::string& bytes, std::int32_t predictor, std::int32_t colors,
                          std::int32_t bitsPerComponent, std::int32_t columns) {
  if (bytes.empty()) return {};
  const RowGeometry g = Geometry(colors, bitsPerComponent, columns);
  const std::uint64_t size = bytes.size();
  if (predictor == 2) {
    std::string out = bytes;
    if (g.rowLength > size) return out;
    const std::size_t row = static_cast<std::size_t>(g.rowLength);
    // A pixel as wide as the row or wider leaves nothing to add to.
    if (g.bytesPerPixel >= static_cast<std::int64_t>(row)) return out;
    const std::size_t step = static_cast<std::size_t>(g.bytesPerPixel);  // at least 1
    // Only whole rows are processed; a shorter tail stays as it was.
    for (std::size_t r = 0; r + row <= out.size(); r += row) {
      for (std::size_t i = step; i < row; ++i) {
        // The left byte is already restored, so differences accumulate: 10, 5, 5 with a step of 1
        // becomes 10, 15, 20, wrapping at 256.
        out[r + i] = static_cast<char>(static_cast<unsigned char>(out[r + i]) +
                                       static_cast<unsigned char>(out[r + i - step]));
      }
    }
    return out;
  }
  if (predictor >= 10 && predictor <= 14) {
    std::string out = bytes;
    if (g.rowLength > size) return out;
    const std::size_t row = static_cast<std::size_t>(g.rowLength);
    std::span<const unsigned char> previous;
    for (std::size_t r = 0; r + row <= out.size(); r += row) {
      std::span<unsigned char> current = Bytes(out, r, row);
      // Predictors 10 to 14 map to row types 0 to 4, so 12 is Up for each row and 10 changes
      // nothing. The first row sees an empty `previous`, read as zeros.
      UnfilterPngRow(current, previous, predictor - 10, g.bytesPerPixel);
      previous = current;
    }
    return out;
  }
  if (predictor == 15) {
    // Unlike the other predictors, data too short for one row and its type byte gives empty
    // output.
    if (g.rowLength + 1 > size) return {};
    const std::size_t row = static_cast<std::size_t>(g.rowLength);
    // A trailing partial row is dropped: 17 bytes with a row of 4 hold 17 / 5 = 3 rows, giving 12
    // bytes out.
    const std::size_t rows = bytes.size() / (row + 1);
    std::string out(rows * row, '\0');
    std::span<const unsigned char> previous;
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t from = r * (row + 1);
      const int type = static_cast<unsigned char>(bytes[from]);
      std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from + 1),
                bytes.begin() + static_cast<std::ptrdiff_t>(from + 1 + row),
                out.begin() + static_cast<std::ptrdiff_t>(r * row));
      std::span<unsigned char> current = Bytes(out, r * row, row);
      UnfilterPngRow(current, previous, type, g.bytesPerPixel);
      // The next row needs this one un-filtered, so it is handed on only after UnfilterPngRow.
      previous = current;
    }
    return out;
  }
  return bytes;
}

std::string UndoPredictor(const std::string& bytes, const DecodeParms& parms) {
  return UndoPredictor(bytes, parms.predictor, parms.colors, parms.bitsPerComponent, parms.columns);
}

std::string DecodeStreamData(const PdfObject& stream, PdfDocument* document) {
  const DecodeParms parms = ReadDecodeParms(stream, DecodeParmsForms::ArrayOrReference, document);
  // A failed inflate arrives as empty bytes, which UndoPredictor passes on as empty whatever the
  // predictor.
  return UndoPredictor(UndoFilter(stream), parms);
}
