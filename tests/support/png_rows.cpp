/*
 * Turns the zlib data of an image into plain RGB bytes. ImageRgbPixels looks for an indexed colour
 * space in the dictionary text: without one the rows are taken as RGB, otherwise each index is
 * looked up in the parsed palette. Both ways go through Unfilter, and a failure at any step comes
 * back as an empty vector.
 */
#include "support/png_rows.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// Inflates and unfilters `height` rows of `rowBytes` bytes, `bpp` bytes a
// pixel for the filters' left neighbour.
std::vector<std::uint8_t> Unfilter(const std::string& zdata, std::size_t row, std::size_t bpp, int h) {
  // One more byte per row, for the filter type that precedes the samples.
  std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(h));
  uLongf size = static_cast<uLongf>(raw.size());
  // Too much data fails for lack of room, and too little leaves size short, so just an exact fit
  // passes.
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(zdata.data()),
                 static_cast<uLong>(zdata.size())) != Z_OK ||
      size != raw.size())
    return {};
  std::vector<std::uint8_t> px(row * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t filter = raw[static_cast<std::size_t>(y) * (row + 1)];
    const std::uint8_t* in = &raw[static_cast<std::size_t>(y) * (row + 1) + 1];
    std::uint8_t* cur = &px[static_cast<std::size_t>(y) * row];
    const std::uint8_t* up = y ? cur - row : nullptr;
    for (std::size_t i = 0; i < row; ++i) {
      // Left, above and above-left, 0 outside the image. They are read from finished output, so
      // rows must go top down and bytes left to right.
      const int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = (up && i >= bpp) ? up[i - bpp] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p0 = a + b - c, pa = std::abs(p0 - a), pb = std::abs(p0 - b), pc = std::abs(p0 - c);
          // The neighbour nearest to a + b - c wins, ties going to a, then b. With a 10, b 20, c
          // 10 the estimate is 20, so b is used.
          pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: return {};
      }
      cur[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  return px;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<std::uint8_t> UnfilterRgbRows(const std::string& zdata, int w, int h) {
  return Unfilter(zdata, static_cast<std::size_t>(w) * 3, 3, h);
}

std::vector<std::uint8_t> ImageRgbPixels(const std::string& imageDict, const std::string& zdata, int w, int h) {
  const std::string indexed = "/ColorSpace [/Indexed /DeviceRGB ";
  const std::size_t at = imageDict.find(indexed);
  if (at == std::string::npos) return UnfilterRgbRows(zdata, w, h);
  const std::size_t open = imageDict.find('<', at), close = imageDict.find('>', at);
  const std::size_t bitsAt = imageDict.find("/BitsPerComponent ", at);
  if (open == std::string::npos || close == std::string::npos || bitsAt == std::string::npos) return {};
  std::vector<std::uint8_t> palette;
  for (std::size_t i = open + 1; i + 1 < close; i += 2) {
    const int hi = HexDigit(imageDict[i]), lo = HexDigit(imageDict[i + 1]);
    if (hi < 0 || lo < 0) return {};
    palette.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  // 18 is the length of the key with its trailing space.
  const int bits = std::atoi(imageDict.c_str() + bitsAt + 18);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return {};
  // Rows are padded to whole bytes: 5 pixels of 2 bits take 2 bytes.
  const std::size_t row = (static_cast<std::size_t>(w) * static_cast<unsigned>(bits) + 7) / 8;
  const std::vector<std::uint8_t> indices = Unfilter(zdata, row, 1, h);
  if (indices.empty()) return {};
  std::vector<std::uint8_t> px;
  px.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  const unsigned mask = (1u << bits) - 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * static_cast<unsigned>(bits);
      const unsigned byte = indices[static_cast<std::size_t>(y) * row + bit / 8];
      // The leftmost pixel sits in the highest bits. At 2 bits, x = 1 shifts by 4, so byte 1B
      // gives index 1.
      const std::size_t index = (byte >> (8 - bits - bit % 8)) & mask;
      if (index * 3 + 2 >= palette.size()) return {};
      px.insert(px.end(), palette.begin() + static_cast<std::ptrdiff_t>(index * 3),
                palette.begin() + static_cast<std::ptrdiff_t>(index * 3 + 3));
    }
  }
  return px;
}
