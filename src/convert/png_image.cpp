/*
 * Collects what embedding a PNG without decoding needs, then judges whether its compressed rows
 * can be used as they are. The reader fills the image in one pass over the chunks, inflating only
 * an ICC profile; the second function looks at nothing but those fields, so it must run after a
 * successful read. A successful read alone promises just a header and some IDAT data.
 */
#include "convert/png_image.h"

#include <algorithm>

#include <zlib.h>

#include "convert/icc_profile.h"

namespace {

// Each byte goes through unsigned char so that values above 0x7F are not sign-extended into the
// higher bits.
std::uint32_t Be32(std::string_view d, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + k])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

constexpr double kInchesPerMetre = 0.0254;

// iCCP: a name of 1 to 79 bytes, a NUL, the compression method (0: zlib),
// the compressed profile.
std::string InflateIccProfile(std::string_view body) {
  const std::size_t nul = body.find('\0');
  // A missing NUL gives npos, which fails the > 79 test before nul + 2 could wrap; the size test
  // then makes the method byte readable.
  if (nul == 0 || nul > 79 || nul + 2 > body.size() || body[nul + 1] != 0) return {};
  const std::string_view packed = body.substr(nul + 2);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  // A first guess, grown on demand: 1000 packed bytes start with 5024, if the cap allows.
  std::string profile(std::min<std::size_t>(packed.size() * 4 + 1024, kMaxIccProfileBytes), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (stream.total_out == profile.size()) {
      // Leaving at the cap keeps rc at Z_OK, so the unfinished profile is dropped below.
      if (profile.size() == kMaxIccProfileBytes) break;
      profile.resize(std::min(profile.size() * 2, kMaxIccProfileBytes));
    }
    // Set anew on each round because resize may have moved the buffer.
    stream.next_out = reinterpret_cast<Bytef*>(&profile[stream.total_out]);
    stream.avail_out = static_cast<uInt>(profile.size() - stream.total_out);
    rc = inflate(&stream, Z_NO_FLUSH);
  }
  profile.resize(stream.total_out);
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) profile.clear();
  return profile;
}

}  // namespace

bool ReadPngImage(std::string_view png, PngImage& image) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
  image = PngImage{};
  if (png.size() < 33 || png.substr(0, 8) != kSignature) return false;
  bool seenHeader = false, crcsMatch = true;
  const std::size_t size = png.size();
  std::size_t pos = 8;
  while (pos + 8 <= size) {
    const std::size_t length = Be32(png, pos);
    const std::string_view type = png.substr(pos + 4, 4);
    if (length > size || length > size - (pos + 8)) return false;
    const std::string_view body = png.substr(pos + 8, length);
    if (crcsMatch) {
      const std::string_view typeAndBody = png.substr(pos + 4, length + 4);
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndBody.data()),
                              static_cast<uInt>(typeAndBody.size()));
      // A mismatch, or a CRC cut off by the end of the data, does not stop the walk: the caller
      // still needs the declared size for its decode budget.
      crcsMatch = pos + 12 + length <= size && Be32(png, pos + 8 + length) == crc;
    }
    if (type == "IHDR" && length >= 13) {
      image.width = Be32(body, 0);
      image.height = Be32(body, 4);
      image.bitDepth = static_cast<unsigned char>(body[8]);
      image.colourType = static_cast<unsigned char>(body[9]);
      image.compression = static_cast<unsigned char>(body[10]);
      image.filter = static_cast<unsigned char>(body[11]);
      image.interlace = static_cast<unsigned char>(body[12]);
      seenHeader = true;
    } else if (type == "PLTE" && image.idat.empty()) {
      // Taken only before any IDAT data, like the transparency, resolution and profile below.
      image.palette.assign(body);
    } else if (type == "tRNS" && image.idat.empty()) {
      image.transparency = true;
    } else if (type == "pHYs" && length >= 9 && image.idat.empty()) {
      if (static_cast<unsigned char>(body[8]) == 1) {  // unit: the metre
        // For example, 11811 pixels per metre give about 300 dpi.
        image.dpiX = Be32(body, 0) * kInchesPerMetre;
        image.dpiY = Be32(body, 4) * kInchesPerMetre;
      }
    } else if (type == "iCCP" && image.idat.empty() && image.iccProfile.empty()) {
      image.iccProfile = InflateIccProfile(body);
    } else if (type == "IDAT") {
      image.idat.append(body);
    } else if (type == "IEND") {
      // Assigned only on reaching IEND, whose own CRC is included.
      image.intact = crcsMatch;
      break;
    }
    pos += length + 12;
  }
  return seenHeader && !image.idat.empty();
}

bool PngPassesThrough(const PngImage& image) {
  if (!image.intact || image.transparency || image.interlace != 0 || image.compression != 0 || image.filter != 0)
    return false;
  // The upper bound keeps both sizes valid when they are cast to signed 32-bit for the PDF image.
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF)
    return false;
  const unsigned d = image.bitDepth;
  switch (image.colourType) {
    case 0: return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case 2: return d == 8 || d == 16;
    case 3: {
      // Whole RGB triples: 768 bytes make 256 entries, while 769 fail the remainder test.
      const std::size_t entries = image.palette.size() / 3;
      return (d == 1 || d == 2 || d == 4 || d == 8) && image.palette.size() % 3 == 0 && entries >= 1 &&
             entries <= 256;
    }
    default: return false;
  }
}
