// HEIF images (HEIC photos of phones, AVIF) for the Qt backend, which has no
// reader of its own for them: told by content and decoded by libheif.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

namespace platform {

// True when `head` (the file's first bytes, at least 12) starts a HEIF file
// of a kind libheif knows (HEVC or AV1 coded, or still to be told).
bool LooksLikeHeif(const QByteArray& head);

// What the file states about its primary image (the one converted; the other
// images of a collection and any thumbnails are left), read without decoding
// any pixel.
struct HeifDescription {
  std::uint32_t width = 0;   // upright: after the file's own rotation
  std::uint32_t height = 0;
  std::string iccProfile;    // "" when none
  double horizontalDpi = 0;  // from its EXIF block; 0 when none is stated
  double verticalDpi = 0;
};

// Describes the primary image of the HEIF file held in `data`; false when
// libheif cannot read the file or the image has no size.
bool DescribeHeif(const QByteArray& data, HeifDescription& description);

// Decodes the primary image upright: the file's rotation and mirroring
// applied, and only they (the EXIF orientation a HEIC also carries states the
// same turn again and is not applied a second time). A null image when it
// cannot be decoded.
QImage DecodeHeif(const QByteArray& data);

}  // namespace platform
