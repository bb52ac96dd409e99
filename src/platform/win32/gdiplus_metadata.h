// What a GDI+ image says about itself: the size, resolution and orientation
// of its active frame, the EXIF resolution of a JPEG and the pages of a TIFF,
// read from the image's flags and property items without decoding pixels.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <cstdint>

#include "platform/imaging.h"

namespace platform {

// Fills everything of `info` but pageCount for the active frame. The
// resolution counts only when GDI+ flags it as the file's own
// (ImageFlagsHasRealDPI); a value it makes up for a file without one is 0.
void DescribeActiveFrame(Gdiplus::GpImage* image, ImageInfo& info);

// The pages of a TIFF (its page frame dimension); 1 for anything else.
std::uint32_t PageCountOf(Gdiplus::GpImage* image);

// Makes page `index` of a TIFF the active frame.
bool SelectPageFrame(Gdiplus::GpImage* image, std::uint32_t index);

}  // namespace platform
