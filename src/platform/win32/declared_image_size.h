// The pixel size an image file declares in its header, read before GDI+ sees
// the file: GDI+ (and Wine's in its place) may decode the pixels as soon as it
// opens a file, so the pixel budget must be checked on the header itself.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Width and height from the header of a PNG (IHDR), GIF (logical screen),
// BMP (info header) or JPEG (first frame header, found by the marker walk)
// within the first 64 KiB of the file. False for any other file, or when the
// header cannot be read; the caller then relies on what GDI+ reports.
bool ReadDeclaredImageSize(const std::u16string& path, std::uint64_t& width, std::uint64_t& height);

}  // namespace platform
