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
#include "convert/resample_target.h"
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
bool PassPngThrough(const std::string& data, const ImageOptions& options, const std::u16string& title,
                    const std::vector<std::u16string>& inputNames, std::string& pdf,
                    std::uint64_t& pixels) {
  PngImage png;
  pixels = 0;
  if (!ReadPngImage(data, png)) return false;
  pixels = std::uint64_t{png.width} * png.height;
  if (!PngPassesThrough(png)) return false;
  PdfImage image;
  image.data = png.idat;
  image.width = static_cast<std::int32_t>(png.width);
  image.height = static_cast<std::int32_t>(png.height);
  image.colours = png.colourType == 0   ? ImageColours::Gray
                  : png.colourType == 2 ? ImageColours::Rgb
                                        : ImageColours::Indexed;
  image.bitsPerComponent = static_cast<std::int32_t>(png.bitDepth);
  image.palette = png.palette;
  image.iccProfile = png.iccProfile;
  const PageLayout layout = LayOutImagePage(ImagePageSize(png.width, png.height, png.dpiX, png.dpiY), 0, options);
  // A palette stays as it is at any size; other rows above the target are
  // redrawn smaller.
  if (png.colourType != 3 && ResampleTargetFor(png.width, png.height, layout.image, options.size).width != 0)
    return false;
  pdf = BuildImagePagesPdf({LaidOutPage(image, layout, 0)}, title, inputNames);
  return true;
}

// The JPEG file embedded as it is; a turn its orientation asks for becomes
// the page's /Rotate, the page keeping the stored pixels' size. False means:
// take the re-encoding road.
bool PassJpegThrough(const std::string& data, const ImageOptions& options, const std::u16string& title,
                     const std::vector<std::u16string>& inputNames, std::string& pdf,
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
  PdfImage image;
  image.data = data;
  image.width = static_cast<std::int32_t>(info.width);
  image.height = static_cast<std::int32_t>(info.height);
  image.dct = true;
  image.colours = ColoursOfComponents(frame.components);
  image.invertedCmyk = frame.adobeMarker;
  image.iccProfile = frame.iccProfile;
  const int rotate = PageRotationOf(info.orientation);
  const PageLayout layout = LayOutImagePage(ImagePageSize(info.width, info.height, dpi.x, dpi.y), rotate, options);
  if (ResampleTargetFor(info.width, info.height, layout.image, options.size).width != 0) return false;
  pdf = BuildImagePagesPdf({LaidOutPage(image, layout, rotate)}, title, inputNames);
  return true;
}

// The kinds whose files are read to see whether they are a JPEG or PNG
// that passes through: those two, and the photo kinds a JPEG or PNG is often
// named as (a phone's export or a chat app names a JPEG .heic or .webp).
// TIFF, BMP and GIF are never passed through and are left to the decoder.
bool MayBePassedThrough(std::u16string_view extension) {
  const FileType* type = FindFileType(extension);
  if (!type) return false;
  for (std::u16string_view e : {u".png", u".webp", u".heic", u".heif", u".avif"}) {
    if (extension == e) return true;
  }
  return type->jpeg;
}

enum class Redrawn { Built, PageUnreadable, Failed };

// Every page drawn upright on white, one PDF page each, in file order, each
// at its own resolution: `jfif` is a JPEG's JFIF density ({} for any other
// file), EXIF and the decoder's own come with each page. Each page is drawn
// with a share of the decode budget: `ticket` may already hold the first
// page's.
Redrawn Reencode(platform::DecodedImage& image, const ImageOptions& options, const std::u16string& title,
                 const std::vector<std::u16string>& inputNames, std::string& pdf, Dpi jfif,
                 std::string_view jpegIcc, bool lossySource, DecodeBudget::Ticket ticket) {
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
    const bool swapped = SwapsAxes(info.orientation);
    const std::uint32_t uprightWidth = swapped ? info.height : info.width;
    const std::uint32_t uprightHeight = swapped ? info.width : info.height;
    const Dpi dpi = ChooseImageResolution(jfif, ExifDpi(info), DecoderDpi(info));
    const PageLayout layout = LayOutImagePage(PageOf(uprightWidth, uprightHeight, dpi, swapped), 0, options);
    ResampleTarget target = ResampleTargetFor(uprightWidth, uprightHeight, layout.image, options.size);
    target.keepsFewColours = !lossySource;
    // GDI+ decodes a page only when it is drawn.
    if (!RedrawOnWhite(image, info.orientation, redrawn[i], target))
      return pages > 1 ? Redrawn::PageUnreadable : Redrawn::Failed;
    const RedrawnImage& r = redrawn[i];
    PdfImage pdfImage;
    pdfImage.data = r.rows;
    pdfImage.width = static_cast<std::int32_t>(r.width);
    pdfImage.height = static_cast<std::int32_t>(r.height);
    if (r.indexed) {
      pdfImage.colours = ImageColours::Indexed;
      pdfImage.bitsPerComponent = r.bitsPerComponent;
      pdfImage.palette = r.palette;
    }
    pdfImage.dct = r.jpeg;
    pdfImage.iccProfile = info.iccProfile.empty() ? jpegIcc : std::string_view(info.iccProfile);
    out[i] = LaidOutPage(pdfImage, layout, 0);
  }
  pdf = BuildImagePagesPdf(out, title, inputNames);
  return Redrawn::Built;
}

}  // namespace

bool ConvertImageToPdfBytes(const std::u16string& source, std::string& pdf, std::u16string& errorText,
                            const ImageOptions& options) {
  std::string data;
  // Read in blocks, a cancel looked for between them: a large image's first
  // read alone can take longer than a cancel may.
  if (MayBePassedThrough(PathExtensionLower(source)) &&
      platform::ReadWholeFile(source, data, nullptr, &platform::ConversionAbortRequested) != platform::ReadStatus::Ok)
    data.clear();
  // The content decides, whatever the name says.
  const bool jpeg = data.starts_with("\xFF\xD8\xFF");
  const bool png = data.starts_with("\x89PNG\r\n\x1A\n");
  if (!jpeg && !png) std::string().swap(data);
  const std::u16string title = PathStem(source);
  // The mark names the input the file is made from (pdf/merge/tool_mark.h).
  const std::vector<std::u16string> inputNames = {PathFileName(source)};
  std::uint64_t pngPixels = 0;
  if (png && PassPngThrough(data, options, title, inputNames, pdf, pngPixels)) return true;

  // A PNG is decoded as soon as it is opened (on some backends), so its
  // share of the decode budget is asked for before, by the header's size;
  // its bytes are not needed beyond this.
  DecodeBudget::Ticket ticket;
  if (png) {
    std::string().swap(data);
    if (pngPixels > 0) ticket = ProcessDecodeBudget().Acquire(pngPixels * kDecodedBytesPerPixel);
  }
  platform::DecodedImage image;
  // The decoder reads the whole image in one call: a cancel is looked for
  // before and after it.
  if (platform::ConversionAbortRequested() || !image.Open(source) || platform::ConversionAbortRequested()) {
    // A file another program holds is no image that fails to decode.
    errorText = image.codecMissing()                         ? kTextImageCodecMissing
                : platform::HeldByAnotherProgram(source) ? kTextFileInUse
                                                         : kTextImageUndecodable;
    return false;
  }
  Dpi jfif;
  if (jpeg) ReadJfifDensity(data, jfif.x, jfif.y);
  const platform::ImageInfo& info = image.info();
  if (jpeg && PassJpegThrough(data, options, title, inputNames, pdf, info,
                              ChooseImageResolution(jfif, ExifDpi(info), DecoderDpi(info))))
    return true;
  // A JPEG's own profile describes the pixels drawn from it.
  std::string jpegIcc;
  JpegFrameInfo frame;
  if (jpeg && ScanJpegFrame(data, frame)) jpegIcc = frame.iccProfile;
  std::string().swap(data);  // the canvas needs the room more
  switch (Reencode(image, options, title, inputNames, pdf, jfif, jpegIcc, jpeg, std::move(ticket))) {
    case Redrawn::Built: return true;
    case Redrawn::PageUnreadable: errorText = kTextImageUndecodable; return false;
    case Redrawn::Failed: break;
  }
  errorText = kTextImageToPdfFailed;
  return false;
}

bool ConvertImageToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText, const ImageOptions& options) {
  std::string pdf;
  if (!ConvertImageToPdfBytes(source, pdf, errorText, options)) return false;
  if (platform::WriteWholeFile(destination, pdf)) return true;
  errorText = kTextImageToPdfFailed;
  return false;
}
