// The few EXIF fields of a photo that decide how its page is laid out, read by
// libexif from the file's EXIF segment without decoding any pixels.
#pragma once

#include <QIODevice>

#include <string_view>

namespace platform {

struct ExifTags {
  int orientation = 0;  // 1..8 as the file states it; 0 when absent or out of range
  double horizontalDpi = 0;  // X/Y resolution in inches or centimetres, as dots per
  double verticalDpi = 0;    // inch; 0 when absent, zero, or in another unit
};

// Reads IFD0 of the EXIF segment from the start of `file` (a JPEG). Only the
// header segments are read: libexif stops at the first segment that is not
// an application segment. The fields are taken as written: libexif's own
// completion of missing mandatory fields (72 dpi) is switched off, so a file
// without a resolution reports none. False when the file has no EXIF segment.
bool ReadExifTags(QIODevice& file, ExifTags& tags);

// The same fields from an EXIF block as other formats hold it (a WebP chunk,
// a HEIF item): the TIFF structure, with or without "Exif\0\0" before it.
// False when it is not one.
bool ReadExifBlock(std::string_view block, ExifTags& tags);

}  // namespace platform
