/*
 * Decodes the first frame of an image through WIC into a GDI+ bitmap and collects its size,
 * resolution, orientation and colour profile. DecodeWithWic goes from factory to decoder, frame,
 * format converter and bitmap, and returns at the first step that fails. The file's own first
 * bytes are read only when WIC cannot be created or finds no component for the file, to tell a
 * missing codec from any other failure. Both outputs are reset on entry and filled only after the
 * pixels are copied, so a caller gets a bitmap only with Decoded.
 */
#include "platform/win32/wic_image.h"

#include <wincodec.h>

#include <algorithm>
#include <string_view>

#include "platform/win32/wic_com.h"
#include "platform/win32/wide.h"

namespace platform {

namespace gp = Gdiplus::DllExports;

namespace {

// True when the file's first bytes are a WebP (RIFF "WEBP") or a HEIF file
// (an ISO media "ftyp" box naming a HEIF or AVIF brand).
bool IsWebpOrHeif(const std::u16string& path) {
  // Sharing read, write and delete lets the open succeed while another program has the file open
  // for writing.
  HANDLE file = CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char head[64] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(file, head, sizeof head, &got, nullptr);
  CloseHandle(file);
  // 16 bytes cover the fixed start of an "ftyp" box: size, type, major brand and minor version,
  // four bytes each.
  if (!read || got < 16) return false;
  const std::string_view bytes(head, got);
  if (bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return true;
  if (bytes.substr(4, 4) != "ftyp") return false;
  std::size_t boxSize = 0;
  // The size is big-endian: 00 00 00 18 gives 24. Without the unsigned cast a byte above 0x7F
  // would be sign-extended and spoil the sum.
  for (int i = 0; i < 4; ++i) boxSize = boxSize << 8 | static_cast<unsigned char>(head[i]);
  // Brands are looked for only in the bytes read. A box of 24 bytes is checked at 8, 16 and 20.
  const std::size_t end = std::min<std::size_t>(boxSize, got);
  // The major brand at 8, then the compatible brands from 16 (the minor version between).
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    for (std::string_view brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"}) {
      if (bytes.substr(at, 4) == brand) return true;
    }
  }
  return false;
}

// The EXIF orientation the frame's photo metadata states (1..8), else 0.
int OrientationOf(IWICBitmapFrameDecode* frame) {
  ComHolder<IWICMetadataQueryReader> reader;
  if (FAILED(frame->GetMetadataQueryReader(reader.out())) || !reader.p) return 0;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 0;
  // The type is checked before the union member is read; a value such as 0 or 9 counts as none
  // stated.
  if (SUCCEEDED(reader->GetMetadataByName(L"System.Photo.Orientation", &value)) && value.vt == VT_UI2 &&
      value.uiVal >= 1 && value.uiVal <= 8) {
    orientation = value.uiVal;
  }
  // Runs for a value of an unexpected type too, since that may own memory.
  PropVariantClear(&value);
  return orientation;
}

// The frame's ICC profile, "" when it has none.
std::string IccProfileOf(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
  ComHolder<IWICColorContext> context;
  if (FAILED(factory->CreateColorContext(context.out())) || !context.p) return {};
  // GetColorContexts fills objects the caller has made; the array only borrows the pointer, and
  // the holder still releases it.
  IWICColorContext* contexts[] = {context.p};
  UINT count = 0;
  if (FAILED(frame->GetColorContexts(1, contexts, &count)) || count == 0) return {};
  WICColorContextType type{};
  // A context can also hold just an EXIF colour space number, which has no profile bytes to
  // return.
  if (FAILED(context->GetType(&type)) || type != WICColorContextProfile) return {};
  UINT size = 0;
  // The first call asks for the size only, the second fills the buffer.
  if (FAILED(context->GetProfileBytes(0, nullptr, &size)) || size == 0) return {};
  std::string profile(size, '\0');
  if (FAILED(context->GetProfileBytes(size, reinterpret_cast<BYTE*>(profile.data()), &size))) return {};
  profile.resize(size);
  return profile;
}

}  // namespace

WicStatus DecodeWithWic(const std::u16string& path, Gdiplus::GpBitmap*& bitmap, ImageInfo& info) {
  bitmap = nullptr;
  info = ImageInfo{};
  // Declared before every interface holder, so it is destroyed last: the interfaces must be
  // released before COM is closed on this thread.
  ComForThisThread com;
  ComHolder<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out())))) {
    return IsWebpOrHeif(path) ? WicStatus::MissingCodec : WicStatus::Failed;
  }
  ComHolder<IWICBitmapDecoder> decoder;
  const HRESULT opened = factory->CreateDecoderFromFilename(WidePtr(path), nullptr, GENERIC_READ,
                                                            WICDecodeMetadataCacheOnDemand, decoder.out());
  if (FAILED(opened)) {
    // No decoder took the file: for a WebP or HEIF one, the codec is what is missing.
    return opened == WINCODEC_ERR_COMPONENTNOTFOUND && IsWebpOrHeif(path) ? WicStatus::MissingCodec
                                                                          : WicStatus::Failed;
  }
  ComHolder<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out())) || !frame.p) return WicStatus::Failed;
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return WicStatus::Failed;
  if (!WithinPixelBudget(width, height)) return WicStatus::Failed;

  ComHolder<IWICFormatConverter> converter;
  // This only sets the conversion up; CopyPixels below pulls the pixels through the frame and the
  // converter.
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return WicStatus::Failed;
  }
  // GDI+'s 32-bit ARGB is WIC's BGRA: the same bytes, straight alpha.
  Gdiplus::GpBitmap* made = nullptr;
  // With no pixel buffer passed in, GDI+ allocates and owns the memory.
  if (gp::GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                    nullptr, &made) != Gdiplus::Ok ||
      !made) {
    return WicStatus::Failed;
  }
  Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  bool copied = false;
  // WIC writes straight into the locked GDI+ memory. An image 100 pixels wide and 50 high with a
  // stride of 400 gives CopyPixels a buffer of 20000 bytes.
  if (gp::GdipBitmapLockBits(made, &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
    const UINT stride = static_cast<UINT>(data.Stride);
    // A negative stride means rows stored bottom-up, which CopyPixels, with its unsigned stride,
    // cannot fill.
    copied = data.Stride > 0 &&
             SUCCEEDED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(data.Scan0)));
    gp::GdipBitmapUnlockBits(made, &data);
  }
  // `made` is a raw pointer, so this path has to dispose of it by hand, after the unlock.
  if (!copied) {
    gp::GdipDisposeImage(made);
    return WicStatus::Failed;
  }
  info.width = width;
  info.height = height;
  // WIC reports 96 for a file that states no resolution, which is the rule
  // for such a file anyway.
  double dpiX = 0, dpiY = 0;
  if (SUCCEEDED(frame->GetResolution(&dpiX, &dpiY)) && dpiX > 0 && dpiY > 0) {
    info.horizontalDpi = dpiX;
    info.verticalDpi = dpiY;
  }
  // Both are optional: 0 or an empty profile still counts as decoded. The orientation is only
  // reported; the pixels are not turned here.
  info.orientation = OrientationOf(frame.p);
  info.iccProfile = IccProfileOf(factory.p, frame.p);
  bitmap = made;
  return WicStatus::Decoded;
}

}  // namespace platform
