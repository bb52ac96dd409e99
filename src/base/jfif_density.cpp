/*
 * Runs the shared marker walk with a callback that stops at the first usable JFIF segment, frame,
 * scan or end marker, so the caller's values are written at most once.
 */
#include "base/jfif_density.h"

#include "base/jpeg_markers.h"

void ReadJfifDensity(std::string_view d, double& dpiX, double& dpiY) {
  if (d.size() < 4 || static_cast<unsigned char>(d[0]) != 0xFF || static_cast<unsigned char>(d[1]) != 0xD8)
    return;
  WalkJpegMarkers(d, {4, true}, [&](const JpegMarker& m) {
    if (m.code == 0xD9 || m.code == 0xDA || IsJpegStartOfFrame(m.code)) return false;
    // The length counts its own two bytes but not the marker, so offset + 2 + length is the
    // segment's end. With at least 16, the fixed offsets up to 15 read below lie inside the data.
    if (m.code == 0xE0 && m.length >= 16 && m.offset + 2 + m.length <= d.size() &&
        d.substr(m.offset + 4, 5) == std::string_view("JFIF\0", 5)) {
      const unsigned units = static_cast<unsigned char>(d[m.offset + 11]);
      const double x = JpegBe16(d, m.offset + 12), y = JpegBe16(d, m.offset + 14);
      if (units == 1) {
        dpiX = x;
        dpiY = y;
      } else if (units == 2) {
        // For example, 118 dots per centimetre become 299.72 dots per inch.
        dpiX = x * 2.54;
        dpiY = y * 2.54;
      }
      return false;
    }
    return true;
  });
}
