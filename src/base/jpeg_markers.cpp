/*
 * Moves a position through the header, telling stray bytes, fill bytes and markers without a
 * segment from real segments, and lets the visitor end the walk.
 */
#include "base/jpeg_markers.h"

namespace {

std::uint32_t Byte(std::string_view d, std::size_t i) { return static_cast<unsigned char>(d[i]); }

}  // namespace

std::uint32_t JpegBe16(std::string_view data, std::size_t offset) {
  return Byte(data, offset) << 8 | Byte(data, offset + 1);
}

void WalkJpegMarkers(std::string_view data, const JpegWalkRules& rules,
                     const std::function<bool(const JpegMarker&)>& visit) {
  const std::size_t size = data.size();
  std::size_t pos = 2;
  // The body reads up to pos + 3 with no further check, which is why the window may not be below
  // 4.
  while (pos + rules.window <= size) {
    if (Byte(data, pos) != 0xFF) {
      ++pos;
      continue;
    }
    const std::uint32_t code = Byte(data, pos + 1);
    if (rules.fillBytes && code == 0xFF) {
      ++pos;
      continue;
    }
    if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7) || (rules.fillBytes && code == 0x00)) {
      pos += 2;
      continue;
    }
    const JpegMarker marker{code, pos, JpegBe16(data, pos + 2)};
    if (!visit(marker)) return;
    if (marker.length < 2) return;
    // The length includes its own two bytes, so a length of 16 advances by 18. One that points
    // past the data simply ends the loop.
    pos += 2 + marker.length;
  }
}
