/*
 * Walks a PNG's chunks in memory, gathering header fields and joined IDAT bytes in locals, and
 * judges them once the walk ends. The caller's outputs are written only on success.
 */
#include "convert/png_chunks.h"

#include <utility>

namespace {

std::uint32_t Be32(std::string_view d, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + k])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

bool ExtractPngIdat(std::string_view png, std::uint32_t& width, std::uint32_t& height,
                    std::string& idat) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
  if (png.size() < 33 || png.substr(0, 8) != kSignature) return false;

  bool seenHeader = false;
  std::uint32_t w = 0, h = 0;
  unsigned bitDepth = 0, colourType = 0, interlace = 0;
  std::string data;
  const std::size_t size = png.size();
  std::size_t pos = 8;
  while (pos + 8 <= size) {
    const std::size_t length = Be32(png, pos);
    const std::string_view type = png.substr(pos + 4, 4);
    // The loop condition keeps size - (pos + 8) from wrapping, so this proves that the body fits
    // before it is sliced.
    if (length > size || length > size - (pos + 8)) return false;
    const std::string_view body = png.substr(pos + 8, length);
    if (type == "IHDR" && length >= 13) {
      w = Be32(body, 0);
      h = Be32(body, 4);
      bitDepth = static_cast<unsigned char>(body[8]);
      colourType = static_cast<unsigned char>(body[9]);
      interlace = static_cast<unsigned char>(body[12]);
      seenHeader = true;
    } else if (type == "IDAT") {
      data.append(body);
    } else if (type == "IEND") {
      break;
    }
    // Twelve covers the length, type and CRC fields around the body: a 13-byte IHDR at 8 moves pos
    // to 33.
    pos += length + 12;
  }
  if (!seenHeader || bitDepth != 8 || colourType != 2 || interlace != 0 || data.empty()) return false;
  width = w;
  height = h;
  idat = std::move(data);
  return true;
}
