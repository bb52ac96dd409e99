// HEIF images (HEIC photos of phones, AVIF) for the Qt backend, which has no
// reader of its own for them: told by content and decoded by libheif.
#pragma once

#include <QByteArray>
#include <QImage>

#include <string>

namespace platform {

// True when `head` (the file's first bytes, at least 12) starts a HEIF file
// of a kind libheif knows (HEVC or AV1 coded, or still to be told).
bool LooksLikeHeif(const QByteArray& head);

struct HeifPicture {
  QImage image;              // upright: the file's rotation and mirroring applied
  std::string iccProfile;    // the primary image's ICC profile, "" when none
  double horizontalDpi = 0;  // from its EXIF block; 0 when none is stated
  double verticalDpi = 0;
};

enum class HeifStatus { Decoded, Unreadable, TooLarge };

// Decodes the primary image of the HEIF file held in `data` (the other
// images of a collection and any thumbnails are left). The pixel budget is
// checked on the declared size before anything is decoded (TooLarge).
// Orientation comes only from the file's own transformations: the EXIF
// orientation a HEIC also carries states the same turn again and is not
// applied a second time.
HeifStatus DecodeHeif(const QByteArray& data, HeifPicture& picture);

}  // namespace platform
