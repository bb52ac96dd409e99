// GDI+ imaging backend, through the flat API. GDI+ decodes lazily: creating a
// bitmap from a file reads the header, so size and resolution of a JPEG cost
// no pixel decoding. Every GDI+ object is owned by a small holder that
// releases it on every path, in reverse order of acquisition.
#include "platform/imaging.h"

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <utility>
#include <vector>

#include "platform/win32/declared_image_size.h"
#include "platform/win32/gdiplus_metadata.h"
#include "platform/win32/wic_image.h"
#include "platform/win32/wide.h"

namespace platform {

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;

namespace {

constexpr GpStatus kOk = Gdiplus::Ok;

struct ImageHolder {
  Gdiplus::GpImage* image = nullptr;
  ImageHolder() = default;
  ImageHolder(const ImageHolder&) = delete;
  ImageHolder& operator=(const ImageHolder&) = delete;
  ~ImageHolder() {
    if (image) gp::GdipDisposeImage(image);
  }
};

struct GraphicsHolder {
  Gdiplus::GpGraphics* graphics = nullptr;
  ~GraphicsHolder() {
    if (graphics) gp::GdipDeleteGraphics(graphics);
  }
};

struct BrushHolder {
  Gdiplus::GpSolidFill* brush = nullptr;
  ~BrushHolder() {
    if (brush) gp::GdipDeleteBrush(brush);
  }
};


// Nesting count and token of GdiplusStartup; touched only by the thread that
// runs a batch (or a test), one at a time.
int g_startups = 0;
ULONG_PTR g_token = 0;

}  // namespace

struct DecodedImage::Impl {
  ImageHolder bitmap;
};

struct RgbCanvas::Impl {
  ImageHolder bitmap;
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
RgbCanvas::RgbCanvas() = default;
RgbCanvas::~RgbCanvas() = default;

bool ImagingStartup() {
  if (g_startups > 0) {
    ++g_startups;
    return true;
  }
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != kOk) return false;
  g_token = token;
  g_startups = 1;
  return true;
}

void ImagingShutdown() {
  if (g_startups == 0) return;
  if (--g_startups == 0) {
    Gdiplus::GdiplusShutdown(g_token);
    g_token = 0;
  }
}

bool DecodedImage::Open(const std::u16string& path) {
  impl_.reset();
  info_ = ImageInfo{};
  codecMissing_ = false;
  std::uint64_t declaredWidth = 0, declaredHeight = 0;
  if (ReadDeclaredImageSize(path, declaredWidth, declaredHeight) &&
      !WithinPixelBudget(declaredWidth, declaredHeight)) {
    return false;  // before GDI+, which may decode on opening
  }
  auto impl = std::make_unique<Impl>();
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The plain call: no embedded colour management.
  GpStatus status = gp::GdipCreateBitmapFromFile(WidePtr(path), &bitmap);
  impl->bitmap.image = bitmap;
  if (status != kOk || !bitmap) {
    // GDI+ has no codec for the photo formats of phones and the web; the
    // system's imaging component may.
    if (bitmap) gp::GdipDisposeImage(std::exchange(impl->bitmap.image, nullptr));
    Gdiplus::GpBitmap* decoded = nullptr;
    switch (DecodeWithWic(path, decoded, info_)) {
      case WicStatus::Decoded:
        impl->bitmap.image = decoded;
        impl_ = std::move(impl);
        return true;
      case WicStatus::MissingCodec:
        codecMissing_ = true;
        return false;
      case WicStatus::Failed:
        break;
    }
    info_ = ImageInfo{};
    return false;
  }

  info_.pageCount = PageCountOf(bitmap);
  DescribeActiveFrame(bitmap, info_);
  // GDI+ has read only the header so far; the pixels wait for the first draw.
  if (!WithinPixelBudget(info_.width, info_.height)) return false;
  impl_ = std::move(impl);
  return true;
}

bool DecodedImage::SelectPage(std::uint32_t index) {
  if (!impl_ || !impl_->bitmap.image || index >= info_.pageCount) return false;
  if (info_.pageCount == 1) return true;  // Open selected page 0
  if (!SelectPageFrame(impl_->bitmap.image, index)) {
    info_.width = info_.height = 0;
    return false;
  }
  DescribeActiveFrame(impl_->bitmap.image, info_);
  return WithinPixelBudget(info_.width, info_.height);
}

namespace {

// The turns that make stored pixels upright, for EXIF orientation `o`: a
// mirror image first, then a clockwise rotation. Two plain steps instead of
// GDI+'s combined types, whose order of flip and rotation implementations
// do not agree on.
struct UprightTurn {
  Gdiplus::RotateFlipType flip, rotate;
};

UprightTurn UprightTurnOf(int o) {
  using namespace Gdiplus;
  switch (o) {
    case 2: return {RotateNoneFlipX, RotateNoneFlipNone};
    case 3: return {RotateNoneFlipNone, Rotate180FlipNone};
    case 4: return {RotateNoneFlipY, RotateNoneFlipNone};
    case 5: return {RotateNoneFlipY, Rotate90FlipNone};
    case 6: return {RotateNoneFlipNone, Rotate90FlipNone};
    case 7: return {RotateNoneFlipX, Rotate90FlipNone};
    case 8: return {RotateNoneFlipNone, Rotate270FlipNone};
    default: return {RotateNoneFlipNone, RotateNoneFlipNone};
  }
}

}  // namespace

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas, int orientation) {
  canvas.impl_.reset();
  if (!image.impl() || !image.impl()->bitmap.image) return false;
  const auto w = static_cast<INT>(image.info().width), h = static_cast<INT>(image.info().height);
  if (w <= 0 || h <= 0) return false;

  auto target = std::make_unique<RgbCanvas::Impl>();
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat24bppRGB, nullptr, &bitmap) != kOk || !bitmap) {
    if (bitmap) gp::GdipDisposeImage(bitmap);
    return false;
  }
  target->bitmap.image = bitmap;
  {
    GraphicsHolder graphics;
    if (gp::GdipGetImageGraphicsContext(bitmap, &graphics.graphics) != kOk || !graphics.graphics)
      return false;
    gp::GdipSetInterpolationMode(graphics.graphics, Gdiplus::InterpolationModeHighQuality);
    BrushHolder brush;
    if (gp::GdipCreateSolidFill(0xFFFFFFFF, &brush.brush) != kOk || !brush.brush) return false;
    if (gp::GdipFillRectangleI(graphics.graphics, brush.brush, 0, 0, w, h) != kOk) return false;
    // Alpha is composited onto the white already there.
    if (gp::GdipDrawImageRectI(graphics.graphics, image.impl()->bitmap.image, 0, 0, w, h) != kOk)
      return false;
  }  // brush, then graphics, released before the canvas is handed out
  const UprightTurn turn = UprightTurnOf(orientation);
  for (Gdiplus::RotateFlipType step : {turn.flip, turn.rotate}) {
    if (step != Gdiplus::RotateNoneFlipNone && gp::GdipImageRotateFlip(bitmap, step) != kOk) return false;
  }
  canvas.impl_ = std::move(target);
  return true;
}

bool ReadCanvasRows(const RgbCanvas& canvas, std::uint32_t& width, std::uint32_t& height,
                    const std::function<void(const std::uint8_t* rgb)>& row) {
  if (!canvas.impl() || !canvas.impl()->bitmap.image) return false;
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(canvas.impl()->bitmap.image);
  UINT w = 0, h = 0;
  if (gp::GdipGetImageWidth(bitmap, &w) != kOk || gp::GdipGetImageHeight(bitmap, &h) != kOk || !w || !h)
    return false;
  Gdiplus::GpRect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData data{};
  if (gp::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != kOk)
    return false;
  width = w;
  height = h;
  // GDI+ keeps 24-bit pixels as blue, green, red.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3);
  const auto* base = static_cast<const std::uint8_t*>(data.Scan0);
  for (UINT y = 0; y < h; ++y) {
    const std::uint8_t* bgr = base + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = bgr[i + 2];
      rgb[i + 1] = bgr[i + 1];
      rgb[i + 2] = bgr[i];
    }
    row(rgb.data());
  }
  gp::GdipBitmapUnlockBits(bitmap, &data);
  return true;
}

}  // namespace platform
