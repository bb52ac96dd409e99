#include "convert/image_to_pdf.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/jfif_density.h"
#include "base/path.h"
#include "convert/decode_budget.h"
#include "convert/file_types.h"
#include "convert/image_page_size.h"
#include "convert/image_pages_pdf.h"
#include "convert/image_resolution.h"
#include "convert/jpeg_frame.h"
#include "convert/png_image.h"
#include "convert/redrawn_image.h"
#include "platform/conversion_abort.h"
#include "platform/fs.h"
#include "platform/imaging.h"

namespace {

Dpi ExifDpi(const platform::ImageInfo& info) { return {info.exifHorizontalDpi, info.exifVerticalDpi}; }
Dpi DecoderDpi(const platform::ImageInfo& info) { return {info.horizontalDpi, info.verticalDpi}; }

// The page of `width` x `height` pixels. With `swapped`, the pixels are the
// upright ones of an image stored turned by 90 degrees: its horizontal
// resolution now runs down the page.
PageSize PageOf(std::uint32_t width, std::uint32_t height, Dpi dpi, bool swapped) {
  if (swapped && dpi.x > 0) dpi = {dpi.y > 0 ? dpi.y : dpi.x, dpi.x};
  return ImagePageSize(width, height, dpi.x, dpi.y);
}

// A PNG that needs no flattening, embedded without decoding: its compressed
// rows as they are, its own colour space and depth, its pHYs resolution.
// False means: take the decoder's road; `pixels` then holds the size the
// header declares (0 when it cannot be read).
bool PassPngThrough(const std::string& data, const std::vector<std::u16string>& inputNames, std::string& pdf,
                    std::uint64_t& pixels) {
  PngImage png;
  pixels = 0;
  if (!ReadPngImage(data, png)) return false;
  pixels = std::uint64_t{png.width} * png.height;
  if (!PngPassesThrough(png)) return false;
  ImagePage page;
  page.image.data = png.idat;
  page.image.width = static_cast<std::int32_t>(png.width);
  page.image.height = static_cast<std::int32_t>(png.height);
  page.image.colours = png.colourType == 0   ? ImageColours::Gray
                       : png.colourType == 2 ? ImageColours::Rgb
                                             : ImageColours::Indexed;
  page.image.bitsPerComponent = static_cast<std::int32_t>(png.bitDepth);
  page.image.palette = png.palette;
  page.image.iccProfile = png.iccProfile;
  const PageSize size = ImagePageSize(png.width, png.height, png.dpiX, png.dpiY);
  page.width = size.width;
  page.height = size.height;
  pdf = BuildImagePagesPdf({page}, inputNames);
  return true;
}

// The JPEG file embedded as it is; a turn its orientation asks for becomes
// the page's /Rotate, the page keeping the stored pixels' size. False means:
// take the re-encoding road.
bool PassJpegThrough(const std::string& data, const std::vector<std::u16string>& inputNames, std::string& pdf,
                     const platform::ImageInfo& info, Dpi dpi) {
  // A mirror image is no turn of the page: only redrawing shows it right.
  if (IsMirroredOrientation(info.orientation)) return false;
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
  ImagePage page;
  page.image.data = data;
  page.image.width = static_cast<std::int32_t>(info.width);
  page.image.height = static_cast<std::int32_t>(info.height);
  page.image.dct = true;
  page.image.colours = ColoursOfComponents(frame.components);
  page.image.invertedCmyk = frame.adobeMarker;
  page.image.iccProfile = frame.iccProfile;
  const PageSize size = ImagePageSize(info.width, info.height, dpi.x, dpi.y);
  page.width = size.width;
  page.height = size.height;
  page.rotate = PageRotationOf(info.orientation);
  pdf = BuildImagePagesPdf({page}, inputNames);
  return true;
}

enum class Redrawn { Built, PageUnreadable, Failed };

// Every page drawn upright on white, one PDF page each, in file order, each
// at its own resolution: `jfif` is a JPEG's JFIF density ({} for any other
// file), EXIF and the decoder's own come with each page. Each page is drawn
// with a share of the decode budget: `ticket` may already hold the first
// page's.
Redrawn Reencode(platform::DecodedImage& image, const std::vector<std::u16string>& inputNames, std::string& pdf, Dpi jfif,
                 DecodeBudget::Ticket ticket) {
  const std::uint32_t pages = image.info().pageCount;
  std::vector<RedrawnImage> redrawn(pages);
  std::vector<ImagePage> out(pages);
  for (std::uint32_t i = 0; i < pages; ++i) {
    if (!image.SelectPage(i)) return Redrawn::PageUnreadable;
    const platform::ImageInfo& info = image.info();
    if (i > 0 || !ticket) {
      // The last page's share goes back before this one is asked for: a
      // conversion waiting in line holds nothing that others wait for.
      ticket = DecodeBudget::Ticket();
      ticket = ProcessDecodeBudget().Acquire(DecodedBytesOf(info.width, info.height));
    }
    // GDI+ decodes a page only when it is drawn.
    if (!RedrawOnWhite(image, info.orientation, redrawn[i]))
      return pages > 1 ? Redrawn::PageUnreadable : Redrawn::Failed;
    const RedrawnImage& r = redrawn[i];
    const Dpi dpi = ChooseImageResolution(jfif, ExifDpi(info), DecoderDpi(info));
    const PageSize size = PageOf(r.width, r.height, dpi, SwapsAxes(info.orientation));
    ImagePage& page = out[i];
    page.image.data = r.rows;
    page.image.width = static_cast<std::int32_t>(r.width);
    page.image.height = static_cast<std::int32_t>(r.height);
    if (r.indexed) {
      page.image.colours = ImageColours::Indexed;
      page.image.bitsPerComponent = r.bitsPerComponent;
      page.image.palette = r.palette;
    }
    page.width = size.width;
    page.height = size.height;
  }
  pdf = BuildImagePagesPdf(out, inputNames);
  return Redrawn::Built;
}

}  // namespace

bool ConvertImageToPdfBytes(const std::u16string& source, std::string& pdf, std::u16string& errorText) {
  const FileType* type = FindFileType(PathExtensionLower(source));
  const bool jpeg = type && type->jpeg;
  const bool png = type && type->extension == u".png";
  // The mark names the input the file is made from (pdf/merge/tool_mark.h).
  const std::vector<std::u16string> inputNames = {PathFileName(source)};
  std::string data;
  // Read in blocks, a cancel looked for between them: a large image's first
  // read alone can take longer than a cancel may.
  if ((jpeg || png) &&
      platform::ReadWholeFile(source, data, nullptr, &platform::ConversionAbortRequested) != platform::ReadStatus::Ok)
    data.clear();
  std::uint64_t pngPixels = 0;
  if (png && PassPngThrough(data, inputNames, pdf, pngPixels)) return true;

  // A PNG is decoded as soon as it is opened (on some backends), so its
  // share of the decode budget is asked for before, by the header's size;
  // its bytes are not needed beyond this.
  DecodeBudget::Ticket ticket;
  if (png) {
    std::string().swap(data);
    if (pngPixels > 0) ticket = ProcessDecodeBudget().Acquire(pngPixels * kDecodedBytesPerPixel);
  }
  // The decoder reads the whole image in one call: a cancel is looked for
  // before and after it.
  platform::DecodedImage image;
  if (platform::ConversionAbortRequested() || !image.Open(source) || platform::ConversionAbortRequested()) {
    // A file another program holds is no image that fails to decode.
    errorText = platform::HeldByAnotherProgram(source) ? kTextFileInUse : kTextImageUndecodable;
    return false;
  }
  Dpi jfif;
  if (jpeg) ReadJfifDensity(data, jfif.x, jfif.y);
  const platform::ImageInfo& info = image.info();
  if (jpeg && PassJpegThrough(data, inputNames, pdf, info, ChooseImageResolution(jfif, ExifDpi(info), DecoderDpi(info))))
    return true;
  std::string().swap(data);  // the canvas needs the room more
  switch (Reencode(image, inputNames, pdf, jfif, std::move(ticket))) {
    case Redrawn::Built: return true;
    case Redrawn::PageUnreadable: errorText = kTextImageUndecodable; return false;
    case Redrawn::Failed: break;
  }
  errorText = kTextImageToPdfFailed;
  return false;
}

bool ConvertImageToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText) {
  std::string pdf;
  if (!ConvertImageToPdfBytes(source, pdf, errorText)) return false;
  if (platform::WriteWholeFile(destination, pdf)) return true;
  errorText = kTextImageToPdfFailed;
  return false;
}
