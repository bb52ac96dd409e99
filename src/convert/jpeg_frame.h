// The marker scan of the JPEG pass-through road: finds the frame header of a
// JPEG file without decoding anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct JpegFrameInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t components = 0;
  // An APP14 segment beginning "Adobe" came before the frame. Adobe-style
  // encoders (Photoshop, ImageMagick) store four-component data inverted.
  bool adobeMarker = false;
  // The ICC profile of the APP2 "ICC_PROFILE" segments before the frame,
  // their chunks joined in sequence order; empty when there are none, a
  // chunk is missing or repeated, or the chunks disagree on their count.
  std::string iccProfile;
};

// Walks the markers (base/jpeg_markers.h, FF FF and FF 00 read as segments)
// from offset 2 to the first start-of-frame marker (C0..CF except C4, C8, CC)
// and reads its size and component count. False when the
// data does not start with FF D8, an end-of-image marker or a segment length
// below 2 comes first, the walk runs out of data (ten bytes must remain at
// each position), or the frame has a zero size or a component count outside
// 1..4. Nothing but marker bytes, segment lengths, the APP14 tag, the ICC
// profile chunks and the frame header is read.
bool ScanJpegFrame(std::string_view data, JpegFrameInfo& frame);
