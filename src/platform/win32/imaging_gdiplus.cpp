// GDI+ imaging backend, through the flat API. GDI+ decodes lazily: creating a
// bitmap from a file reads the header, so size and resolution of a JPEG cost
// no pixel decoding. Every GDI+ object is owned by a small holder that
// releases it on every path, in reverse order of acquisition.
#include "platform/imaging.h"

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "platform/win32/declared_image_size.h"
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

struct StreamHolder {
  IStream* stream = nullptr;
  ~StreamHolder() {
    if (stream) stream->Release();
  }
};

// Nesting count and token of GdiplusStartup; touched only by the thread that
// runs a batch (or a test), one at a time.
int g_startups = 0;
ULONG_PTR g_token = 0;

bool FindPngEncoder(CLSID& clsid) {
  UINT count = 0, bytes = 0;
  if (gp::GdipGetImageEncodersSize(&count, &bytes) != kOk || bytes == 0) return false;
  std::vector<unsigned char> storage(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (gp::GdipGetImageEncoders(count, bytes, codecs) != kOk) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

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
  if (status != kOk || !bitmap) return false;

  UINT width = 0, height = 0;
  if (gp::GdipGetImageWidth(bitmap, &width) != kOk) width = 0;
  if (gp::GdipGetImageHeight(bitmap, &height) != kOk) height = 0;
  // GDI+ has read only the header so far; the pixels wait for the first draw.
  if (!WithinPixelBudget(width, height)) return false;
  Gdiplus::REAL dpiX = 0, dpiY = 0;
  if (gp::GdipGetImageHorizontalResolution(bitmap, &dpiX) != kOk) dpiX = 0;
  if (gp::GdipGetImageVerticalResolution(bitmap, &dpiY) != kOk) dpiY = 0;
  info_.width = width;
  info_.height = height;
  info_.horizontalDpi = static_cast<double>(dpiX);
  info_.verticalDpi = static_cast<double>(dpiY);
  impl_ = std::move(impl);
  return true;
}

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas) {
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
  canvas.impl_ = std::move(target);
  return true;
}

bool EncodeCanvasAsPng(const RgbCanvas& canvas, std::string& png) {
  png.clear();
  if (!canvas.impl() || !canvas.impl()->bitmap.image) return false;
  CLSID encoder;
  if (!FindPngEncoder(encoder)) return false;
  StreamHolder stream;
  // A new growable block, freed with the stream.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.stream)) || !stream.stream) return false;
  if (gp::GdipSaveImageToStream(canvas.impl()->bitmap.image, stream.stream, &encoder, nullptr) != kOk)
    return false;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.stream, &memory)) || !memory) return false;
  const SIZE_T size = GlobalSize(memory);
  const void* bytes = GlobalLock(memory);
  if (bytes && size) png.assign(static_cast<const char*>(bytes), size);
  if (bytes) GlobalUnlock(memory);
  return true;
}

}  // namespace platform
