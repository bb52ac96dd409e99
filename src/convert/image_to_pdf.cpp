#include "convert/image_to_pdf.h"

#include <cstdint>
#include <string>

#include "base/path.h"
#include "convert/file_types.h"
#include "convert/image_page_size.h"
#include "convert/jpeg_frame.h"
#include "convert/png_idat.h"
#include "convert/single_image_pdf.h"
#include "platform/fs.h"
#include "platform/imaging.h"

namespace {

// The JPEG file embedded as it is. False means: take the re-encoding road.
bool PassThrough(const std::u16string& source, const std::u16string& destination,
                 const platform::ImageInfo& info, PageSize page) {
  std::string data;
  if (platform::ReadWholeFile(source, data) != platform::ReadStatus::Ok) return false;
  JpegFrameInfo frame;
  if (!ScanJpegFrame(data, frame)) return false;
  // Two-component data has no PDF colour space; redrawn, it at least shows
  // what the decoder makes of it.
  if (frame.components == 2) return false;
  // A frame that disagrees with the decoder is not what the decoder would
  // show; the redrawn image is.
  if (static_cast<std::uint32_t>(frame.width) != info.width ||
      static_cast<std::uint32_t>(frame.height) != info.height)
    return false;
  return WriteSingleImagePdf(destination, data, static_cast<std::int32_t>(info.width),
                             static_cast<std::int32_t>(info.height), true, frame.components,
                             page.width, page.height, frame.adobeMarker);
}

bool Reencode(const platform::DecodedImage& image, const std::u16string& destination) {
  std::uint32_t width = 0, height = 0;
  std::string idat;
  if (!EncodePngIdat(image, width, height, idat)) return false;
  const PageSize page =
      ImagePageSize(width, height, image.info().horizontalDpi, image.info().verticalDpi);
  return WriteSingleImagePdf(destination, idat, static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(height), false, 3, page.width, page.height);
}

}  // namespace

bool ConvertImageToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText) {
  platform::DecodedImage image;
  if (!image.Open(source)) {
    errorText = u"无法解码图片";
    return false;
  }
  const platform::ImageInfo& info = image.info();
  const PageSize page = ImagePageSize(info.width, info.height, info.horizontalDpi, info.verticalDpi);

  const FileType* type = FindFileType(PathExtensionLower(source));
  if (type && type->jpeg && PassThrough(source, destination, info, page)) return true;
  if (Reencode(image, destination)) return true;
  errorText = u"图片转PDF失败";
  return false;
}
