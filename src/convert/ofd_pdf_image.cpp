/*
 * Turns the bytes of an image file into the parts of a PDF image object: dictionary text and
 * stream data, with a second pair when transparency needs a soft mask. BuildOfdPdfImage picks a
 * reader by the leading bytes, and that reader fills one OfdPdfImage. A reader either hands the
 * file's compressed data on under a filter that names its coding, or unpacks it to plain samples
 * that Deflated packs again. In both cases the entries must describe the data exactly, since size,
 * depth, colour space and filter are all that a PDF viewer has to read it by. Nothing is kept
 * between calls.
 */
#include "convert/ofd_pdf_image.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "convert/gif_frame.h"
#include "convert/jpeg_frame.h"
#include "convert/png_image.h"
#include "convert/single_image_pdf.h"
#include "ofd/ofd_limits.h"

namespace {

// Decoded samples are many and compress well at once; speed wins.
constexpr int kImageDeflateLevel = 1;

std::string Number(double v) {
  std::string s;
  AppendPdfNumber(s, v);
  return s;
}

// `space` goes in as written, so it can be a name such as /DeviceGray or a whole Indexed array. No
// filter is included; callers append theirs with a leading space.
std::string SizeEntries(std::uint64_t w, std::uint64_t h, const std::string& space, int bits) {
  return "/Width " + Number(static_cast<double>(w)) + " /Height " + Number(static_cast<double>(h)) +
         " /ColorSpace " + space + " /BitsPerComponent " + Number(bits);
}

// Writes a PDF hex string, two digits a byte: 255, 128, 0 becomes <FF8000>. The loop variable is
// unsigned so that bytes of 128 and more don't give a negative index into kHex.
std::string HexPalette(std::string_view rgb) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : rgb) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out + ">";
}

bool FromJpeg(std::string_view bytes, OfdPdfImage& image) {
  JpegFrameInfo frame;
  if (!ScanJpegFrame(bytes, frame)) return false;
  // One component is grey and four are CMYK; any other count is declared RGB.
  const char* space = frame.components == 1 ? "/DeviceGray" : frame.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
  image.entries = SizeEntries(static_cast<std::uint64_t>(frame.width), static_cast<std::uint64_t>(frame.height),
                              space, 8) + " /Filter /DCTDecode";
  // Adobe's CMYK JPEGs store their inks inverted, so the Decode array turns each of the four
  // components round. Without the marker the values are taken as they are.
  if (frame.components == 4 && frame.adobeMarker) image.entries += " /Decode [1 0 1 0 1 0 1 0]";
  image.data.assign(bytes);
  return true;
}

// Undoes PNG's row filters in place; `rows` holds a filter byte per row.
bool Unfilter(std::string& rows, std::size_t stride, std::size_t height, std::size_t bpp, std::string& out) {
  // Each row takes one filter byte more than its samples: a stride of 3 and 2 rows need 8 bytes.
  // Past this check the loops read without testing bounds.
  if (rows.size() < (stride + 1) * height) return false;
  out.assign(stride * height, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  const auto* in = reinterpret_cast<const unsigned char*>(rows.data());
  for (std::size_t y = 0; y < height; ++y) {
    const unsigned filter = in[y * (stride + 1)];
    const unsigned char* src = in + y * (stride + 1) + 1;
    unsigned char* row = o + y * stride;
    // The first row has no row above it; PNG counts the missing one as zeros, as it does the
    // pixels left of the row's start.
    const unsigned char* up = y > 0 ? row - stride : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // The neighbours a (left), b (above) and c (above left) come from the restored output, not
      // from the filtered input, so rows and bytes must be handled in ascending order. `bpp` is
      // the distance to the same sample of the previous pixel.
      const int a = x >= bpp ? row[x - bpp] : 0;
      const int b = up ? up[x] : 0;
      const int c = up && x >= bpp ? up[x - bpp] : 0;
      int v = src[x];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          // The Paeth predictor: whichever neighbour is nearest to a + b - c, ties going to a,
          // then b. With a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is
          // added. The order of the comparisons is part of the format.
          const int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
          v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          break;
        }
        default: return false;
      }
      // The cast keeps the sum modulo 256, as PNG's filters require: 200 + 100 is stored as 44.
      row[x] = static_cast<unsigned char>(v);
    }
  }
  return true;
}

// Inflates in one call into a buffer of exactly `expected` bytes, so the data can't make the
// output grow beyond what the image's size calls for.
bool Inflate(std::string_view packed, std::size_t expected, std::string& out) {
  out.assign(expected, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  // Z_BUF_ERROR passes when the buffer was filled: the stream then lacks its end or holds more
  // than was asked for, yet every expected byte is there. Too few bytes, or a data error, fails.
  const bool ok = (rc == Z_STREAM_END || rc == Z_BUF_ERROR) && z.total_out == expected;
  inflateEnd(&z);
  return ok;
}

// The data of the tRNS chunk, or empty without one.
std::string_view PngTransparency(std::string_view bytes) {
  // Walks the chunks after the 8-byte signature. The 12 bytes are a chunk's length, type and
  // checksum, which surround its data; the loop condition guarantees them, so the subtraction
  // below can't wrap.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                                 static_cast<unsigned char>(bytes[at + 3]);
    if (length > bytes.size() - at - 12) break;
    const std::string_view kind = bytes.substr(at + 4, 4);
    if (kind == "tRNS") return bytes.substr(at + 8, length);
    // tRNS must come before the image data in a PNG, so the search ends here.
    if (kind == "IDAT" || kind == "IEND") break;
    at += 12 + length;
  }
  return {};
}

// Takes one of two routes: the compressed rows go out untouched when PngPassesThrough allows it,
// otherwise they are inflated, unfiltered and split into colour and alpha.
bool FromPng(std::string_view bytes, OfdPdfImage& image) {
  PngImage png;
  if (!ReadPngImage(bytes, png) || png.width == 0 || png.height == 0) return false;
  // Widened to 64 bits before multiplying, so that large dimensions can't wrap round to a small
  // product and pass the limit.
  if (static_cast<std::uint64_t>(png.width) * png.height > kMaxOfdImagePixels) return false;
  const unsigned type = png.colourType;
  if (PngPassesThrough(png)) {
    const int colours = type == 2 ? 3 : 1;
    std::string space = type == 2 ? "/DeviceRGB" : "/DeviceGray";
    if (type == 3) {
      // Indexed wants the highest index, not the count: 48 palette bytes are 16 entries and give
      // 15. Bytes left over after the last full triple are dropped.
      space = "[/Indexed /DeviceRGB " + Number(static_cast<double>(png.palette.size() / 3) - 1) + " " +
              HexPalette(png.palette.substr(0, png.palette.size() / 3 * 3)) + "]";
    }
    // The data still carries PNG's filter byte on each row. Predictor 15 has the viewer undo the
    // filters, and it finds the rows from Colors, BitsPerComponent and Columns, so these must
    // match the file.
    image.entries = SizeEntries(png.width, png.height, space, static_cast<int>(png.bitDepth)) +
                    " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors " + Number(colours) +
                    " /BitsPerComponent " + Number(png.bitDepth) + " /Columns " + Number(png.width) + " >>";
    image.data = png.idat;
    return true;
  }
  // Decoded: 8-bit grey, RGB, their alpha forms, and palettes, with tRNS.
  if (png.interlace != 0 || png.compression != 0 || png.filter != 0) return false;
  // Samples per pixel by PNG colour type; 0 marks an unknown type, refused below. Only palette
  // images may have fewer than 8 bits here.
  const unsigned channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  const unsigned depth = png.bitDepth;
  if (channels == 0 || (type != 3 && depth != 8) || (type == 3 && depth != 1 && depth != 2 && depth != 4 && depth != 8)) {
    return false;
  }
  // Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  const std::size_t stride = (static_cast<std::size_t>(png.width) * channels * png.bitDepth + 7) / 8;
  std::string packedRows, rows;
  if (!Inflate(png.idat, (stride + 1) * png.height, packedRows)) return false;
  // The filters work on whole bytes, so pixels smaller than a byte use a distance of 1; 8-bit RGBA
  // uses 4.
  if (!Unfilter(packedRows, stride, png.height, std::max<std::size_t>(1, channels * png.bitDepth / 8), rows)) {
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(png.width) * png.height;
  std::string colour, alpha;
  const std::string_view transparency = png.transparency ? PngTransparency(bytes) : std::string_view{};
  auto setMask = [&image, &png](const std::string& mask) {
    image.maskEntries = SizeEntries(png.width, png.height, "/DeviceGray", 8) + " /Filter /FlateDecode";
    image.maskData = Deflated(mask, kImageDeflateLevel);
  };
  if (type == 3) {
    // tRNS gives the first palette entries their alpha; the rest are opaque.
    if (!transparency.empty()) {
      alpha.reserve(pixels);
      const unsigned perByte = 8 / png.bitDepth, mask = (1u << png.bitDepth) - 1;
      for (std::size_t y = 0; y < png.height; ++y) {
        for (std::size_t x = 0; x < png.width; ++x) {
          const unsigned char packed = static_cast<unsigned char>(rows[y * stride + x / perByte]);
          // The leftmost pixel sits in the highest bits. At 2 bits a pixel, perByte is 4 and mask
          // is 3, so pixel 1 is shifted down by (4 - 1 - 1) * 2 = 4 bits.
          const unsigned index = (packed >> ((perByte - 1 - x % perByte) * png.bitDepth)) & mask;
          alpha += index < transparency.size() ? transparency[index] : '\xFF';
        }
      }
      setMask(alpha);
    }
    const std::size_t entries = png.palette.size() / 3;
    if (entries == 0) return false;
    image.entries = SizeEntries(png.width, png.height,
                                "[/Indexed /DeviceRGB " + Number(static_cast<double>(entries) - 1) + " " +
                                    HexPalette(png.palette.substr(0, entries * 3)) + "]",
                                static_cast<int>(png.bitDepth)) +
                    " /Filter /FlateDecode";
    // The indices stay packed at the file's own depth, which is why the entries carry
    // png.bitDepth, while the mask above has a full byte per pixel. The filters are already
    // undone, so no predictor is named.
    image.data = Deflated(rows, kImageDeflateLevel);
    return true;
  }
  const unsigned colourChannels = type == 0 || type == 4 ? 1 : 3;
  colour.reserve(pixels * colourChannels);
  alpha.reserve(pixels);
  // Grey and RGB with tRNS: the one colour it names is transparent.
  const bool keyed = (type == 0 && transparency.size() >= 2) || (type == 2 && transparency.size() >= 6);
  for (std::size_t i = 0; i < pixels; ++i) {
    colour.append(rows, i * channels, colourChannels);
    // Alpha is the last sample of a pixel. Only colour types 4 and 6 come this way and only 0 and
    // 2 can be keyed, so `alpha` gets at most one byte per pixel.
    if (channels == 2 || channels == 4) alpha += rows[i * channels + channels - 1];
    if (keyed) {
      bool key = true;
      // tRNS stores each sample in 16 bits, high byte first. For 8-bit images the value is in the
      // low byte, hence c * 2 + 1: bytes 1, 3 and 5 for RGB. All channels must match for the pixel
      // to be transparent.
      for (unsigned c = 0; c < colourChannels; ++c) key = key && rows[i * channels + c] == transparency[c * 2 + 1];
      alpha += key ? '\0' : '\xFF';
    }
  }
  image.entries = SizeEntries(png.width, png.height, colourChannels == 1 ? "/DeviceGray" : "/DeviceRGB", 8) +
                  " /Filter /FlateDecode";
  image.data = Deflated(colour, kImageDeflateLevel);
  // With no alpha collected the mask fields stay empty, which marks the image as opaque.
  if (!alpha.empty()) setMask(alpha);
  return true;
}

// Reads `n` bytes, at most 4, lowest first: 34 12 gives 0x1234. There is no bounds check; the
// caller must have made sure that `at` + `n` lies within the data.
std::uint32_t Le(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Uncompressed BMP of 8, 24 or 32 bits (the forms scanners and invoice
// printers write).
bool FromBmp(std::string_view bytes, OfdPdfImage& image) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, which covers each fixed
  // field read below.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint32_t offset = Le(bytes, 10, 4), header = Le(bytes, 14, 4);
  const std::int32_t w = static_cast<std::int32_t>(Le(bytes, 18, 4));
  std::int32_t h = static_cast<std::int32_t>(Le(bytes, 22, 4));
  const unsigned bits = Le(bytes, 28, 2), compression = Le(bytes, 30, 4);
  // A negative height means the rows are stored from the top down; a positive one means bottom row
  // first.
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (w <= 0 || h <= 0 || (compression != 0 && compression != 3) || (bits != 8 && bits != 24 && bits != 32)) {
    return false;
  }
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxOfdImagePixels) return false;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
  const std::size_t stride = (static_cast<std::size_t>(w) * bits / 8 + 3) & ~std::size_t{3};
  // The offset is checked first so that the subtraction can't wrap; after this, every row lies
  // within the data.
  if (offset > bytes.size() || bytes.size() - offset < stride * static_cast<std::size_t>(h)) return false;
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  std::string palette;
  if (bits == 8) {
    // The colour table follows the headers, in entries of four bytes: blue, green, red and one
    // unused. Reading stops at the pixel data, so a shorter table gives a shorter palette.
    const std::size_t table = 14 + static_cast<std::size_t>(header);
    for (std::size_t i = 0; i < 256 && table + i * 4 + 3 <= offset; ++i) {
      palette += bytes[table + i * 4 + 2];
      palette += bytes[table + i * 4 + 1];
      palette += bytes[table + i * 4];
    }
  }
  for (std::int32_t y = 0; y < h; ++y) {
    // Output runs from the top down, so a bottom-up file is read from its last stored row.
    const std::size_t row = offset + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    for (std::int32_t x = 0; x < w; ++x) {
      if (bits == 8) {
        const std::size_t index = static_cast<unsigned char>(bytes[row + static_cast<std::size_t>(x)]);
        // An index beyond the table becomes black instead of reading past the palette.
        for (int c = 0; c < 3; ++c) rgb += index * 3 + 2 < palette.size() ? palette[index * 3 + static_cast<std::size_t>(c)] : '\0';
      } else {
        const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
        // Samples are stored blue, green, red and are turned round here. The fourth byte of a
        // 32-bit pixel is skipped, so no mask is made from it.
        rgb += bytes[p + 2];
        rgb += bytes[p + 1];
        rgb += bytes[p];
      }
    }
  }
  image.entries = SizeEntries(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), "/DeviceRGB", 8) +
                  " /Filter /FlateDecode";
  image.data = Deflated(rgb, kImageDeflateLevel);
  return true;
}

// The first frame as palette indices, its transparent index as a soft mask.
bool FromGif(std::string_view bytes, OfdPdfImage& image) {
  GifFrame frame;
  if (!DecodeGifFirstFrame(bytes, kMaxOfdImagePixels, frame)) return false;
  // The indices are written at 8 bits, so more than 256 entries could not be reached.
  const std::size_t entries = std::min<std::size_t>(256, frame.palette.size() / 3);
  image.entries = SizeEntries(frame.width, frame.height,
                              "[/Indexed /DeviceRGB " + Number(static_cast<double>(entries) - 1) + " " +
                                  HexPalette(std::string_view(frame.palette).substr(0, entries * 3)) + "]",
                              8) +
                  " /Filter /FlateDecode";
  image.data = Deflated(frame.indices, kImageDeflateLevel);
  // A negative value means that the frame has no transparent index and needs no mask.
  if (frame.transparent >= 0) {
    std::string alpha(frame.indices.size(), '\xFF');
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      if (static_cast<unsigned char>(frame.indices[i]) == frame.transparent) alpha[i] = '\0';
    }
    image.maskEntries = SizeEntries(frame.width, frame.height, "/DeviceGray", 8) + " /Filter /FlateDecode";
    image.maskData = Deflated(alpha, kImageDeflateLevel);
  }
  return true;
}

// A baseline TIFF's first image, its strips passed to the PDF's own filters:
// uncompressed, CCITT fax (group 3 and 4, one strip), LZW and Deflate (one
// strip, with the horizontal predictor); 1-bit, grey or RGB of 8 bits.
// Deflated in several strips, or grey and RGB with an alpha sample, it is
// decoded: the strips joined, the alpha a soft mask.
bool FromTiff(std::string_view b, OfdPdfImage& image) {
  if (b.size() < 8) return false;
  const bool little = b[0] == 'I';
  // Reads outside the file give 0 instead of failing, so a cut-off header ends in one of the zero
  // checks below.
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    if (at + 2 > b.size()) return 0;
    const auto x = static_cast<unsigned char>(b[at]), y = static_cast<unsigned char>(b[at + 1]);
    return little ? (x | (y << 8u)) : ((x << 8u) | y);
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    if (at + 4 > b.size()) return 0;
    return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
  };
  if (u16(2) != 42) return false;
  const std::size_t ifd = u32(4);
  const std::uint32_t count = u16(ifd);
  if (ifd + 2 + std::size_t{count} * 12 > b.size() || count == 0) return false;
  // These values stand for tags the file leaves out. The huge rowsPerStrip means that a single
  // strip holds the whole image.
  std::uint32_t width = 0, height = 0, bits = 1, compression = 1, photometric = 0, samples = 1, predictor = 1;
  std::uint32_t t4Options = 0, fillOrder = 1, planar = 1, rowsPerStrip = 0xFFFFFFFF, extra = 0;
  std::vector<std::uint32_t> offsets, lengths;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + std::size_t{i} * 12;
    const std::uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
    // Only SHORT (3) and LONG (4) values are read. Entries of other types are passed over, not
    // treated as errors, and the limit on n bounds the work for one entry.
    const std::size_t size = type == 3 ? 2 : type == 4 ? 4 : 0;
    if (size == 0 || n == 0 || n > (1u << 20)) continue;
    // Values that fit in 4 bytes sit in the entry itself, others at the offset it holds: two
    // SHORTs are inline, three (6 bytes) are not.
    const std::size_t at = std::size_t{n} * size <= 4 ? e + 8 : u32(e + 8);
    auto value = [&](std::uint32_t k) { return size == 2 ? u16(at + k * 2) : u32(at + k * 4); };
    if (at + std::size_t{n} * size > b.size()) return false;
    switch (tag) {
      case 256: width = value(0); break;
      case 257: height = value(0); break;
      case 258: bits = value(0); break;
      case 259: compression = value(0); break;
      case 262: photometric = value(0); break;
      case 266: fillOrder = value(0); break;
      case 277: samples = value(0); break;
      case 278: rowsPerStrip = value(0); break;
      case 338: extra = value(0); break;
      case 284: planar = value(0); break;
      case 292: t4Options = value(0); break;
      case 317: predictor = value(0); break;
      case 273: for (std::uint32_t k = 0; k < n; ++k) offsets.push_back(value(k)); break;
      case 279: for (std::uint32_t k = 0; k < n; ++k) lengths.push_back(value(k)); break;
      default: break;
    }
  }
  if (width == 0 || height == 0 || std::uint64_t{width} * height > kMaxOfdImagePixels) return false;
  // Each strip needs both an offset and a length. Only the usual bit order (highest bit first) and
  // interleaved samples are handled.
  if (offsets.empty() || offsets.size() != lengths.size() || fillOrder != 1 || planar != 1) return false;
  if (!((bits == 1 && samples == 1) || (bits == 8 && samples >= 1 && samples <= 4))) return false;
  // One or two samples are grey, three or four RGB; the even counts carry an alpha sample after
  // the colours.
  const std::uint32_t colours = samples >= 3 ? 3 : 1;
  const bool hasAlpha = samples == colours + 1;
  if (colours == 1 && photometric > 1) return false;
  if (colours == 3 && photometric != 2) return false;
  // Both codes stand for zlib data in TIFF files.
  const bool deflated = compression == 8 || compression == 32946;
  // Several Deflate streams joined are not one stream a PDF filter can read, and an alpha sample
  // has to leave the colour data. These cases are unpacked here; the others go on to the strips
  // below.
  if (bits == 8 && (hasAlpha || (deflated && offsets.size() > 1))) {
    if (!deflated && compression != 1) return false;
    if (rowsPerStrip == 0) return false;
    const std::size_t stride = std::size_t{width} * samples;
    std::string raw, part;
    for (std::size_t k = 0; k < offsets.size() && raw.size() < stride * height; ++k) {
      if (offsets[k] > b.size() || lengths[k] > b.size() - offsets[k]) return false;
      const std::string_view strip = b.substr(offsets[k], lengths[k]);
      // The last strip may be shorter: with a height of 100 and 64 rows per strip, the second has
      // 36.
      const std::size_t rows = std::min<std::size_t>(rowsPerStrip, height - raw.size() / stride);
      if (!deflated) {
        raw.append(strip.substr(0, rows * stride));
      } else if (Inflate(strip, rows * stride, part)) {
        raw += part;
      } else {
        return false;
      }
    }
    if (raw.size() < stride * height) return false;
    // Predictor 2 stores each sample as the difference from the same sample one pixel to the left.
    // The running sum starts at the second pixel of each row, goes left to right and wraps modulo
    // 256. It has to come before alpha is split off, while the samples are still interleaved.
    if (predictor == 2) {
      for (std::size_t y = 0; y < height; ++y) {
        char* row = raw.data() + y * stride;
        for (std::size_t i = samples; i < stride; ++i) row[i] = static_cast<char>(row[i] + row[i - samples]);
      }
    }
    const bool whiteIsZero = colours == 1 && photometric == 0;
    std::string colour, alpha;
    if (!hasAlpha) {
      colour = std::move(raw);
    } else {
      const std::size_t pixels = std::size_t{width} * height;
      colour.reserve(pixels * colours);
      alpha.reserve(pixels);
      for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned char a = static_cast<unsigned char>(raw[i * samples + colours]);
        for (std::uint32_t c = 0; c < colours; ++c) {
          // Undoing the multiplication: a stored 64 with alpha 128 becomes 64 * 255 / 128 = 127.
          // Alpha 0 would divide by zero, so it gives black, and the cap holds colours that exceed
          // their alpha to 255.
          unsigned v = static_cast<unsigned char>(raw[i * samples + c]);
          // Associated alpha (ExtraSamples 1): the colour was multiplied by it.
          if (extra == 1) v = a == 0 ? 0 : std::min(255u, v * 255u / a);
          colour += static_cast<char>(v);
        }
        alpha += static_cast<char>(a);
      }
      image.maskEntries = SizeEntries(width, height, "/DeviceGray", 8) + " /Filter /FlateDecode";
      image.maskData = Deflated(alpha, kImageDeflateLevel);
    }
    image.entries = SizeEntries(width, height, colours == 3 ? "/DeviceRGB" : "/DeviceGray", 8) + " /Filter /FlateDecode" +
                    (whiteIsZero ? " /Decode [1 0]" : "");
    image.data = Deflated(colour, kImageDeflateLevel);
    return true;
  }
  std::string data;
  // Strips are joined in file order. For the compressed forms below this only stands because they
  // insist on a single strip.
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    if (offsets[k] > b.size() || lengths[k] > b.size() - offsets[k]) return false;
    data.append(b.substr(offsets[k], lengths[k]));
  }
  const std::string space = samples == 3 ? "/DeviceRGB" : "/DeviceGray";
  image.entries = SizeEntries(width, height, space, static_cast<int>(bits));
  // Grey 0 is white in a TIFF whose photometric is 0 (WhiteIsZero).
  const bool whiteIsZero = samples == 1 && photometric == 0;
  if (compression == 3 || compression == 4) {
    // Each strip of fax data is coded on its own, so several can't be handed to the filter as one.
    if (bits != 1 || offsets.size() != 1) return false;
    // K selects the fax scheme: -1 is group 4, 0 is group 3 coded in one dimension, and a positive
    // value is group 3 with mixed one- and two-dimensional rows.
    const int k = compression == 4 ? -1 : (t4Options & 1) ? 1 : 0;
    if (compression == 3 && (t4Options & 2)) return false;  // uncompressed mode
    // The fax codes name white and black runs themselves; a BlackIsZero
    // file stores them the other way round.
    image.entries += " /Filter /CCITTFaxDecode /DecodeParms << /K " + Number(k) + " /Columns " + Number(width) +
                     " /Rows " + Number(height) +
                     (compression == 3 && (t4Options & 4) ? " /EncodedByteAlign true" : "") + " >>" +
                     (whiteIsZero ? "" : " /Decode [1 0]");
  } else if (compression == 5 || compression == 8 || compression == 32946) {
    if (offsets.size() != 1) return false;
    image.entries += compression == 5 ? " /Filter /LZWDecode" : " /Filter /FlateDecode";
    if (predictor == 2 || compression == 5) {
      // The viewer undoes the differencing itself, so the samples stay as stored; it needs the
      // sample count, depth and width to find each sample's left neighbour.
      image.entries += " /DecodeParms << /Predictor " + Number(predictor == 2 ? 2 : 1) + " /Colors " + Number(samples) +
                       " /BitsPerComponent " + Number(bits) + " /Columns " + Number(width) + " >>";
    }
    if (whiteIsZero) image.entries += " /Decode [1 0]";
  } else if (compression == 1) {
    // Rows are whole bytes, as in PNG: 10 pixels of 1 bit need 2 bytes each. The raw samples are
    // then packed here, so this branch sets the data itself and returns before the compressed
    // strips are moved in below.
    if (data.size() < ((std::size_t{width} * samples * bits + 7) / 8) * height) return false;
    if (whiteIsZero) image.entries += " /Decode [1 0]";
    image.data = Deflated(data, kImageDeflateLevel);
    image.entries += " /Filter /FlateDecode";
    return true;
  } else {
    return false;
  }
  image.data = std::move(data);
  return true;
}

// The counterpart of Le for four bytes, highest first, equally without a bounds check.
std::uint32_t Be(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
         static_cast<unsigned char>(b[at + 3]);
}

// A JBIG2 file of sequential organisation: its segments, after the file
// header, are what a PDF's JBIG2Decode takes; the size comes from the first
// segment, the page information.
bool FromJbig2(std::string_view bytes, OfdPdfImage& image) {
  static constexpr char kId[] = "\x97JB2\r\n\x1a\n";
  if (bytes.size() < 13 || bytes.substr(0, 8) != std::string_view(kId, 8)) return false;
  const unsigned flags = static_cast<unsigned char>(bytes[8]);
  if ((flags & 1) == 0) return false;  // random-access organisation: segment headers first
  // The file header is an 8-byte signature, a flags byte and a 4-byte page count. Flag 2 says that
  // the count is unknown and left out, so the segments start at 9 instead of 13.
  const std::size_t start = (flags & 2) ? 9 : 13;
  // Segment header: number (4), flags (1), referred-to count (1, short form), page (1 or 4), length (4).
  if (bytes.size() < start + 11) return false;
  const unsigned segmentFlags = static_cast<unsigned char>(bytes[start + 4]);
  // The low six bits are the segment type; 48 is page information, the one that holds the width
  // and height.
  if ((segmentFlags & 63) != 48) return false;
  // The top three bits count the segments referred to. It must be 0, or further fields would shift
  // the positions worked out below.
  if ((static_cast<unsigned char>(bytes[start + 5]) >> 5) != 0) return false;
  const std::size_t pageSize = (segmentFlags & 64) ? 4 : 1;
  // With the page count present and a 1-byte page number, the segment's data starts at 13 + 6 + 1
  // + 4 = 24, width first, then height.
  const std::size_t data = start + 6 + pageSize + 4;
  if (bytes.size() < data + 8) return false;
  const std::uint32_t w = Be(bytes, data), h = Be(bytes, data + 4);
  // A height of 0xFFFFFFFF means not known in advance; the PDF entries need a real number, so such
  // files are refused.
  if (w == 0 || h == 0 || h == 0xFFFFFFFF || static_cast<std::uint64_t>(w) * h > kMaxOfdImagePixels) return false;
  image.entries = SizeEntries(w, h, "/DeviceGray", 1) + " /Filter /JBIG2Decode";
  image.data.assign(bytes.substr(start));
  return true;
}

}  // namespace

std::string Deflated(std::string_view data, int level) {
  // compressBound gives the largest size the result can have, so the buffer always has room.
  // compress2 then replaces `size` with the bytes it wrote, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

bool BuildOfdPdfImage(std::string_view bytes, OfdPdfImage& image) {
  // Clears what an earlier call left, above all a mask that the new image may not have. After a
  // false return the fields can be partly filled, so they count only when the result is true.
  image = OfdPdfImage{};
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8) {
    return FromJpeg(bytes, image);
  }
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return FromPng(bytes, image);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return FromBmp(bytes, image);
  if (bytes.size() >= 6 && bytes.substr(0, 3) == "GIF") return FromGif(bytes, image);
  // The explicit length of 4 is needed because both signatures contain a zero byte, which would
  // otherwise end the string early.
  if (bytes.size() >= 4 && (bytes.substr(0, 4) == std::string_view("II*\0", 4) || bytes.substr(0, 4) == std::string_view("MM\0*", 4))) {
    return FromTiff(bytes, image);
  }
  // Anything unrecognised ends up here; FromJbig2 checks its own signature and returns false for
  // the rest.
  return FromJbig2(bytes, image);
}
