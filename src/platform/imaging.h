// The imaging seam: decode an image file far enough to know its size and
// resolution, draw it onto an opaque white 24-bit RGB canvas, and encode that
// canvas as PNG in memory. Backends: GDI+ on Windows, Qt's image codecs on
// Linux. Nothing here throws; every object is released by its destructor.
#pragma once

#include <cstdint>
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
  std::uint32_t width = 0;   // pixels; 0 when the query failed
  std::uint32_t height = 0;
  // Dots per inch as the file carries them. When the file carries none, the
  // backend's default: GDI+ invents its own (typically 96), the Qt backend
  // reports 0. A failed query gives 0 too.
  double horizontalDpi = 0;
  double verticalDpi = 0;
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
  // allows (JPEG on both backends), the pixels are not decoded until drawn.
  // False when the file is missing or unreadable, no decoder takes it, or it
  // has more pixels than kMaxImagePixels.
  bool Open(const std::u16string& path);
  bool IsOpen() const { return impl_ != nullptr; }
  const ImageInfo& info() const { return info_; }
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
  ImageInfo info_;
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
  friend bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas);
  std::unique_ptr<Impl> impl_;
};

// Makes `canvas` the image's pixel size, fills it with opaque white and draws
// the image into (0, 0, width, height) with high-quality interpolation, so
// that transparent pixels end up white. A source with several frames gives the
// frame its decoder presents by default. False when the image is not open,
// its size is zero, or the canvas cannot be made or the pixels not decoded.
bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas);

// Encodes the canvas as a PNG file in memory (the backend's own encoder and
// settings). `png` may carry bytes after the IEND chunk. False when the canvas
// is empty or the encoder fails.
bool EncodeCanvasAsPng(const RgbCanvas& canvas, std::string& png);

}  // namespace platform
