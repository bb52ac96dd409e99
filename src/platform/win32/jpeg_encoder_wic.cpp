// JPEG encoding through the Windows Imaging Component's encoder (GDI+'s own
// JPEG encoder offers no control of the chroma sampling).
#include <windows.h>
#include <objidl.h>
#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/imaging.h"
#include "platform/win32/wic_com.h"

namespace platform {

namespace {

// Sets one encoder option by name. The values passed here are plain numbers that own no memory, so
// no VariantClear is needed.
bool WriteOption(IPropertyBag2* bag, const wchar_t* name, VARIANT& value) {
  PROPBAG2 option{};
  option.pstrName = const_cast<LPOLESTR>(name);
  return SUCCEEDED(bag->Write(1, &option, &value));
}

}  // namespace

// Expects `rgb` as rows of exactly width * 3 bytes without padding. `jpeg` is assigned only at the
// very end, so a failure leaves its old content.
bool EncodeRgbJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality,
                   std::string& jpeg) {
  if (width == 0 || height == 0 || width > 65500 || height > 65500) return false;
  // Declared first so that it is destroyed last, after all the COM holders below.
  ComForThisThread com;
  ComHolder<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return false;
  ComHolder<IStream> stream;
  // TRUE ties the memory block to the stream: it is freed with the stream's last release, so it is
  // never freed here and must be copied out before that.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()))) return false;
  ComHolder<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)))
    return false;
  ComHolder<IWICBitmapFrameEncode> frame;
  ComHolder<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.out(), options.out()))) return false;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  // The encoder takes quality as a fraction: 85 becomes 0.85.
  value.fltVal = static_cast<float>(quality) / 100.0f;
  if (!WriteOption(options.p, L"ImageQuality", value)) return false;
  // The encoder's default is 4:2:0 where it has no such option.
  VariantInit(&value);
  value.vt = VT_UI1;
  value.bVal = WICJpegYCrCbSubsampling420;
  // A refusal is ignored here, while one for the quality above ends the encoding. Both options
  // must be set before frame->Initialize, which reads them.
  WriteOption(options.p, L"JpegYCrCbSubsampling", value);
  // SetPixelFormat may replace this with the nearest format the encoder supports, hence the
  // comparison afterwards: the loop below produces nothing but BGR bytes.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->Initialize(options.p)) || FAILED(frame->SetSize(width, height)) ||
      FAILED(frame->SetResolution(72, 72)) || FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    return false;
  // WIC takes 24-bit pixels as blue, green, red: a few rows at a time.
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  constexpr std::uint32_t kRows = 64;
  std::vector<BYTE> bgr(stride * kRows);
  for (std::uint32_t y = 0; y < height; y += kRows) {
    // The last band may be shorter: a height of 150 gives 64, 64 and 22 rows. At the greatest
    // width a band is 65500 * 3 * 64 = 12,576,000 bytes, which fits WritePixels' UINT size.
    const std::uint32_t rows = height - y < kRows ? height - y : kRows;
    const std::uint8_t* from = rgb + stride * y;
    for (std::size_t i = 0; i < stride * rows; i += 3) {
      bgr[i] = from[i + 2];
      bgr[i + 1] = from[i + 1];
      bgr[i + 2] = from[i];
    }
    if (FAILED(frame->WritePixels(rows, static_cast<UINT>(stride), static_cast<UINT>(stride * rows), bgr.data())))
      return false;
  }
  // The frame has to be committed before the encoder, and the stream holds a complete JPEG only
  // after both.
  if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return false;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.p, &memory))) return false;
  // The length comes from the stream because the memory block can be larger than what was written
  // to it.
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  const void* bytes = GlobalLock(memory);
  if (!bytes) return false;
  jpeg.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return true;
}

}  // namespace platform
