// Images GDI+ has no codec for (WebP, HEIC/HEIF, AVIF), decoded by the
// Windows Imaging Component with the codecs the system has: Windows 10 and 11
// get them as system extensions from the Store ("WebP", "HEIF" and "AV1"
// image extensions), and a machine without them cannot show these photos.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <string>

#include "platform/imaging.h"

namespace platform {

enum class WicStatus {
  Decoded,
  MissingCodec,  // a WebP or HEIF file (by its content) that no installed codec decodes
  Failed,        // anything else: not an image WIC knows, damaged, too large
};

// Decodes the first frame (a HEIF file's primary image, an animation's first
// frame) into a new 32-bit GDI+ bitmap, which `bitmap` then owns, and
// describes it in `info`: its size, the resolution WIC reports, the
// orientation its photo metadata states and its ICC profile. The pixel
// budget is checked on the frame's size before any pixel is decoded.
WicStatus DecodeWithWic(const std::u16string& path, Gdiplus::GpBitmap*& bitmap, ImageInfo& info);

}  // namespace platform
