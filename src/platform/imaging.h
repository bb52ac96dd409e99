// The imaging seam: decode an image file far enough to know its size,
// resolution, orientation and pages, draw it upright onto an opaque white
// 24-bit RGB canvas, and hand out the canvas's rows. Backends: GDI+ on
// Windows (the Windows Imaging Component for WebP, HEIF and AVIF), Qt's image
// codecs, libexif and libheif on Linux. Nothing here throws; every
// object is released by its destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Makes the imaging backend usable by the calling process. Whoever runs a
// batch calls it once before the first image and ImagingShutdown after the
// last (GdiplusStartup/GdiplusShutdown on Windows). Calls may nest: only the
// outermost shutdown stops the backend. Qt needs no application object for
// this (its image plugins load without one and nothing here needs a display),
// so on Linux both are no-ops. False when the backend could not be started.
bool ImagingStartup();
void ImagingShutdown();

// The most pixels an image may have to be decoded at all: 300 megapixels,
// about a 20 000 x 15 000 scan, or 900 MB as the 24-bit canvas it is drawn
// on. A few kilobytes of PNG or GIF can claim far more (a 30 000 x 30 000
// one-bit PNG compresses to about 100 KB), so both backends check the size
// the header declares before any pixel is decoded, and Open fails above it.
inline constexpr std::uint64_t kMaxImagePixels = 300'000'000;

inline bool WithinPixelBudget(std::uint64_t width, std::uint64_t height) {
  // Each side checked first, so that the product cannot overflow.
  return width <= kMaxImagePixels && height <= kMaxImagePixels && width * height <= kMaxImagePixels;
}

struct ImageInfo {
  // Pixels as stored, before any orientation is applied; 0 when the query
  // failed.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Dots per inch as the decoder takes them from the file itself; 0 when the
  // file states none (no toolkit default stands in for a missing value) or a
  // query failed.
  double horizontalDpi = 0;
  double verticalDpi = 0;
  // The EXIF X/Y resolution of a JPEG, WebP or HEIF file (unit inch or
  // centimetre, as dots per inch); 0 when absent. GDI+ lists it among the image's property items,
  // the Qt backend reads it with libexif.
  double exifHorizontalDpi = 0;
  double exifVerticalDpi = 0;
  // How the stored pixels are turned to be upright, in the numbering of the
  // EXIF orientation tag (1 as stored, 3 turned half round, 6 to be turned 90
  // degrees clockwise, 8 counter-clockwise, 2, 4, 5 and 7 their mirror
  // images): a JPEG's or WebP's EXIF orientation or a TIFF page's
  // orientation tag (a HEIF image comes upright: its own turn is applied as
  // it is decoded). 0
  // when the file has none; 0 and 1 mean the same (Qt reports a TIFF's 1 as 0).
  int orientation = 0;
  // The ICC profile of the pixels drawn (WebP, HEIF), for the page to keep;
  // empty when the file has none or the backend hands pixels out in its
  // own colour space.
  std::string iccProfile;
  // Pages of a multi-page file (TIFF). 1 for every other file, an animated
  // GIF included: its frames follow in time, and the first one is the image.
  std::uint32_t pageCount = 1;
};

// One decoded (or, where the backend can, only opened) image file.
class DecodedImage {
 public:
  struct Impl;  // the backend's handle

  DecodedImage();
  ~DecodedImage();
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  // Opens `path` and reads what the size and resolution need. Where the format
  // allows (JPEG on both backends, HEIF on Linux), the pixels are not decoded
  // until drawn.
  // False when the file is missing or unreadable, no decoder takes it, or it
  // has more pixels than kMaxImagePixels.
  bool Open(const std::u16string& path);
  // Makes page `index` (from 0) of a multi-page file the one that info()
  // describes and DrawOnWhiteCanvas draws; Open leaves page 0 selected.
  // False when the index is not below pageCount (nothing changes) or the
  // page cannot be read (then info() gives a zero size and nothing draws).
  bool SelectPage(std::uint32_t index);
  bool IsOpen() const { return impl_ != nullptr; }
  // True after an Open that failed because the file is a WebP or HEIF image
  // (by its content) that the system has no codec for: Windows without its
  // image extensions. False after any other Open.
  bool codecMissing() const { return codecMissing_; }
  const ImageInfo& info() const { return info_; }
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
  ImageInfo info_;
  bool codecMissing_ = false;
};

// An opaque 24-bit RGB bitmap.
class RgbCanvas {
 public:
  struct Impl;

  RgbCanvas();
  ~RgbCanvas();
  RgbCanvas(const RgbCanvas&) = delete;
  RgbCanvas& operator=(const RgbCanvas&) = delete;

  Impl* impl() const { return impl_.get(); }

 private:
  friend bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas, int orientation);
  std::unique_ptr<Impl> impl_;
};

// Makes `canvas` the image's pixel size, fills it with opaque white and draws
// the image into (0, 0, width, height) with high-quality interpolation, so
// that transparent pixels end up white; then turns the canvas as
// `orientation` (numbered as ImageInfo::orientation; 0 or 1 leave it as
// stored, 5 to 8 swap its width and height). A multi-page source gives the
// selected page, an animation its first frame. False when the image is not
// open, its size is zero, or the canvas cannot be made or the pixels not
// decoded.
bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas, int orientation = 1);

// Hands the canvas's pixels to `row`, one row at a time from the top, as
// width x 3 bytes in the order red, green, blue; `width` and `height` are set
// first. The bytes are valid only during the call. False when the canvas is
// empty or its pixels cannot be read.
bool ReadCanvasRows(const RgbCanvas& canvas, std::uint32_t& width, std::uint32_t& height,
                    const std::function<void(const std::uint8_t* rgb)>& row);

// Encodes `height` rows of `width` x 3 bytes (red, green, blue), `rgb` holding
// them one after another, as a baseline JPEG file with 4:2:0 chroma sampling
// at `quality` (1 to 100) into `jpeg`. Qt's JPEG writer on Linux, the
// Windows Imaging Component's encoder on Windows: the bytes differ between
// the two. False when the encoder is missing or fails.
bool EncodeRgbJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality,
                   std::string& jpeg);

}  // namespace platform
