// Whatever the bytes: the two header walks the image roads run before any
// decoder sees a file, the JPEG marker scan (frame header of the pass-through
// road) and the PNG chunk walk (the pass-through's IDAT data and header), end, stay
// inside the data, and report only what they may.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/jpeg_markers.h"
#include "convert/jpeg_frame.h"
#include "convert/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  JpegFrameInfo frame;
  if (ScanJpegFrame(bytes, frame)) {
    if (frame.width <= 0 || frame.height <= 0 || frame.components < 1 || frame.components > 4) __builtin_trap();
  }
  for (bool fillBytes : {false, true}) {
    for (std::size_t window : {std::size_t{4}, std::size_t{10}}) {
      std::size_t previous = 0;
      WalkJpegMarkers(bytes, JpegWalkRules{window, fillBytes}, [&](const JpegMarker& marker) {
        // Every marker handed out lies inside the data, past the one before.
        if (marker.offset + window > size || marker.offset < previous || marker.offset < 2) __builtin_trap();
        if (static_cast<unsigned char>(bytes[marker.offset]) != 0xFF) __builtin_trap();
        previous = marker.offset + 1;
        return true;
      });
    }
  }

  PngImage png;
  if (ReadPngImage(bytes, png)) {
    if (png.idat.empty() || png.idat.size() > size || png.palette.size() > size) __builtin_trap();
    (void)PngPassesThrough(png);
  }
  return 0;
}
