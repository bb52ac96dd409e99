#include "convert/jpeg_frame.h"

#include "base/jpeg_markers.h"

bool ScanJpegFrame(std::string_view data, JpegFrameInfo& frame) {
  frame = JpegFrameInfo{};
  if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xFF || static_cast<unsigned char>(data[1]) != 0xD8)
    return false;
  bool found = false;
  // Ten bytes from each position must lie inside the data: enough for a whole
  // frame header up to its component count, and for the five tag bytes of an
  // APP14 segment.
  WalkJpegMarkers(data, {10, false}, [&](const JpegMarker& m) {
    if (m.code == 0xD9) return false;
    if (IsJpegStartOfFrame(m.code)) {
      frame.height = static_cast<std::int32_t>(JpegBe16(data, m.offset + 5));
      frame.width = static_cast<std::int32_t>(JpegBe16(data, m.offset + 7));
      frame.components = static_cast<std::int32_t>(static_cast<unsigned char>(data[m.offset + 9]));
      found = frame.width != 0 && frame.height != 0 && frame.components >= 1 && frame.components <= 4;
      return false;
    }
    if (m.code == 0xEE && m.length >= 7 && data.substr(m.offset + 4, 5) == "Adobe") frame.adobeMarker = true;
    return true;
  });
  return found;
}
