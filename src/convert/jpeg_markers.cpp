#include "convert/jpeg_markers.h"

namespace {

std::uint32_t Byte(std::string_view d, std::size_t i) { return static_cast<unsigned char>(d[i]); }
std::uint32_t Be16(std::string_view d, std::size_t i) { return Byte(d, i) << 8 | Byte(d, i + 1); }

bool IsStartOfFrame(std::uint32_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

bool ScanJpegFrame(std::string_view data, JpegFrameInfo& frame) {
  frame = JpegFrameInfo{};
  const std::size_t size = data.size();
  if (size < 4 || Byte(data, 0) != 0xFF || Byte(data, 1) != 0xD8) return false;
  std::size_t pos = 2;
  // Ten bytes from the position must lie inside the data: enough for a whole
  // frame header up to its component count.
  while (pos + 9 < size) {
    if (Byte(data, pos) != 0xFF) {
      ++pos;
      continue;
    }
    const std::uint32_t marker = Byte(data, pos + 1);
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9) return false;
    if (IsStartOfFrame(marker)) {
      frame.height = static_cast<std::int32_t>(Be16(data, pos + 5));
      frame.width = static_cast<std::int32_t>(Be16(data, pos + 7));
      frame.components = static_cast<std::int32_t>(Byte(data, pos + 9));
      return frame.width != 0 && frame.height != 0 && frame.components >= 1 && frame.components <= 4;
    }
    const std::uint32_t length = Be16(data, pos + 2);
    if (length < 2) return false;
    // pos + 9 < size, so the five tag bytes at pos + 4 are inside the data.
    if (marker == 0xEE && length >= 7 && data.substr(pos + 4, 5) == "Adobe") frame.adobeMarker = true;
    pos += 2 + length;
  }
  return false;
}
