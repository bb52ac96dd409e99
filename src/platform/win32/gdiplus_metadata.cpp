/*
 * Queries GDI+ for the facts about an image and stores them in ImageInfo, where 0 stands for a
 * value that is missing or could not be read. DescribeActiveFrame sees only the frame that is
 * active, so after SelectPageFrame it has to run again. Property fetches raw tag bytes, which
 * ShortValue and RationalValue decode.
 */
#include "platform/win32/gdiplus_metadata.h"

#include <vector>

namespace platform {

namespace gp = Gdiplus::DllExports;

namespace {

// The GUIDs GDI+ names formats and frame dimensions by, spelt out here so
// that no import library has to provide them.
constexpr GUID kFormatJpeg = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
constexpr GUID kFormatTiff = {0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
constexpr GUID kFramePage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

constexpr PROPID kTagOrientation = 0x0112;
constexpr PROPID kTagXResolution = 0x011A;
constexpr PROPID kTagYResolution = 0x011B;
constexpr PROPID kTagResolutionUnit = 0x0128;
// A SHORT takes two bytes; a RATIONAL takes eight, the numerator before the denominator.
constexpr WORD kTypeShort = 3;
constexpr WORD kTypeRational = 5;

// A failed query counts as a different format.
bool IsFormat(Gdiplus::GpImage* image, const GUID& format) {
  GUID raw{};
  return gp::GdipGetImageRawFormat(image, &raw) == Gdiplus::Ok && IsEqualGUID(raw, format);
}

// One property item, copied out; empty when the image has none by that id
// or it is not of `type`.
std::vector<unsigned char> Property(Gdiplus::GpImage* image, PROPID id, WORD type) {
  UINT size = 0;
  if (gp::GdipGetPropertyItemSize(image, id, &size) != Gdiplus::Ok || size < sizeof(Gdiplus::PropertyItem))
    return {};
  // The reported size covers the PropertyItem and the value behind it, so one block holds both.
  std::vector<unsigned char> storage(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(storage.data());
  if (gp::GdipGetPropertyItem(image, id, size, item) != Gdiplus::Ok || item->type != type || !item->value)
    return {};
  const auto* value = static_cast<const unsigned char*>(item->value);
  // `value` points into `storage`, so the bytes are copied out before that block is freed.
  return std::vector<unsigned char>(value, value + item->length);
}

// GDI+ hands values over in the machine's byte order.
int ShortValue(Gdiplus::GpImage* image, PROPID id) {
  const std::vector<unsigned char> v = Property(image, id, kTypeShort);
  if (v.size() < 2) return 0;
  return v[0] | v[1] << 8;
}

double RationalValue(Gdiplus::GpImage* image, PROPID id) {
  const std::vector<unsigned char> v = Property(image, id, kTypeRational);
  if (v.size() < 8) return 0;
  auto u32 = [&](std::size_t i) {
    return static_cast<std::uint32_t>(v[i]) | static_cast<std::uint32_t>(v[i + 1]) << 8 |
           static_cast<std::uint32_t>(v[i + 2]) << 16 | static_cast<std::uint32_t>(v[i + 3]) << 24;
  };
  const std::uint32_t denominator = u32(4);
  // Bytes for 300 and 1 give 300; a zero denominator gives 0 rather than a division by zero.
  return denominator ? static_cast<double>(u32(0)) / denominator : 0;
}

}  // namespace

void DescribeActiveFrame(Gdiplus::GpImage* image, ImageInfo& info) {
  // The page count belongs to the whole file, so it outlives the reset; DecodedImage::SelectPage
  // checks later indexes against it.
  const std::uint32_t pages = info.pageCount;
  info = ImageInfo{};
  info.pageCount = pages;
  UINT width = 0, height = 0;
  if (gp::GdipGetImageWidth(image, &width) != Gdiplus::Ok) width = 0;
  if (gp::GdipGetImageHeight(image, &height) != Gdiplus::Ok) height = 0;
  info.width = width;
  info.height = height;

  UINT flags = 0;
  if (gp::GdipGetImageFlags(image, &flags) == Gdiplus::Ok && (flags & Gdiplus::ImageFlagsHasRealDPI)) {
    Gdiplus::REAL dpiX = 0, dpiY = 0;
    if (gp::GdipGetImageHorizontalResolution(image, &dpiX) != Gdiplus::Ok) dpiX = 0;
    if (gp::GdipGetImageVerticalResolution(image, &dpiY) != Gdiplus::Ok) dpiY = 0;
    // The test also turns a negative resolution into 0.
    info.horizontalDpi = dpiX > 0 ? static_cast<double>(dpiX) : 0;
    info.verticalDpi = dpiY > 0 ? static_cast<double>(dpiY) : 0;
  }

  const bool jpeg = IsFormat(image, kFormatJpeg);
  if (jpeg || IsFormat(image, kFormatTiff)) {
    const int o = ShortValue(image, kTagOrientation);
    // Anything outside 1 to 8 becomes 0, for which UprightTurnOf makes no turn.
    info.orientation = o >= 1 && o <= 8 ? o : 0;
  }
  if (jpeg) {
    // An empty result means the tag is absent or not a SHORT. That differs from a stored unit of
    // 1, which must not fall back to inches.
    const int unit = Property(image, kTagResolutionUnit, kTypeShort).empty()
                         ? 2  // EXIF's default: inches
                         : ShortValue(image, kTagResolutionUnit);
    // Unit 3 counts per centimetre: 118 times 2.54 is 299.72 dpi. Units other than 2 and 3 give
    // factor 0, which drops the EXIF resolution.
    const double perUnit = unit == 2 ? 1 : unit == 3 ? 2.54 : 0;
    info.exifHorizontalDpi = RationalValue(image, kTagXResolution) * perUnit;
    info.exifVerticalDpi = RationalValue(image, kTagYResolution) * perUnit;
  }
}

std::uint32_t PageCountOf(Gdiplus::GpImage* image) {
  // An animated GIF therefore counts as one page, whatever its number of frames.
  if (!IsFormat(image, kFormatTiff)) return 1;
  UINT count = 0;
  if (gp::GdipImageGetFrameCount(image, &kFramePage, &count) != Gdiplus::Ok || count < 1) return 1;
  return count;
}

// `index` counts from 0 and is not checked here; DecodedImage::SelectPage compares it with the
// page count first.
bool SelectPageFrame(Gdiplus::GpImage* image, std::uint32_t index) {
  return gp::GdipImageSelectActiveFrame(image, &kFramePage, index) == Gdiplus::Ok;
}

}  // namespace platform
