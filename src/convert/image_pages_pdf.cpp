#include "convert/image_pages_pdf.h"

#include <cstdio>
#include <initializer_list>

#include "convert/icc_profile.h"
#include "convert/single_image_pdf.h"
#include "pdf/merge/document_info.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"

namespace {

void AppendNumber(std::string& out, std::int64_t value) { AppendPdfNumber(out, static_cast<double>(value)); }

// " /Length N >>", the stream keyword and the data: the end of a stream
// object's dictionary and its data, up to the caller's endstream.
void AppendLengthAndStream(std::string& out, std::string_view data) {
  out += " /Length ";
  // The length covers the data alone; a line feed the caller adds before endstream is outside it.
  AppendNumber(out, static_cast<std::int64_t>(data.size()));
  out += " >>\nstream\n";
  out.append(data);
}

const char* DeviceSpace(ImageColours colours) {
  switch (colours) {
    case ImageColours::Gray: return "/DeviceGray";
    case ImageColours::Cmyk: return "/DeviceCMYK";
    default: return "/DeviceRGB";  // also the base of a palette
  }
}

// `iccObject` 0: the device colour space.
void AppendColourSpace(std::string& out, const PdfImage& image, int iccObject) {
  std::string base = DeviceSpace(image.colours);
  if (iccObject != 0) {
    base = "[/ICCBased ";
    AppendNumber(base, iccObject);
    base += " 0 R]";
  }
  if (image.colours != ImageColours::Indexed) {
    out += base;
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "[/Indexed ";
  out += base;
  out += ' ';
  // PDF wants the highest index here, not the number of entries: a 768-byte palette gives 255.
  AppendNumber(out, static_cast<std::int64_t>(image.palette.size() / 3) - 1);
  out += " <";
  // Cut to whole RGB triples to agree with the highest index: 10 bytes give index 2 and 18 hex
  // digits.
  for (unsigned char c : image.palette.substr(0, image.palette.size() / 3 * 3)) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  out += ">]";
}

int SamplesPerPixel(ImageColours colours) {
  switch (colours) {
    case ImageColours::Rgb: return 3;
    case ImageColours::Cmyk: return 4;
    // Gray has one sample, and an indexed pixel is one palette index.
    default: return 1;
  }
}

// Whether the image's profile is written: one whose colour space matches
// the samples (a palette's entries are RGB).
bool KeepsIccProfile(const PdfImage& image) {
  if (image.iccProfile.empty()) return false;
  const int samples = image.colours == ImageColours::Indexed ? 3 : SamplesPerPixel(image.colours);
  // An unusable profile counts 0 components, which matches no sample count, so it is dropped here
  // too.
  return IccProfileComponents(image.iccProfile) == samples;
}

void AppendIccObject(std::string& out, const PdfImage& image) {
  out += "<< /N ";
  AppendNumber(out, IccProfileComponents(image.iccProfile));
  out += " /Alternate ";
  // For an indexed image this is /DeviceRGB, in step with the 3 components KeepsIccProfile asked
  // for.
  out += DeviceSpace(image.colours);
  AppendLengthAndStream(out, image.iccProfile);
  out += "\nendstream";
}

void AppendImageObject(std::string& out, const PdfImage& image, int iccObject) {
  out += "<< /Type /XObject /Subtype /Image /Width ";
  AppendNumber(out, image.width);
  out += " /Height ";
  AppendNumber(out, image.height);
  out += " /ColorSpace ";
  AppendColourSpace(out, image, iccObject);
  if (image.dct) {
    // Swaps the ends of all four channels' ranges, so inverted CMYK samples display correctly
    // without re-encoding the JPEG.
    if (image.colours == ImageColours::Cmyk && image.invertedCmyk) out += " /Decode [1 0 1 0 1 0 1 0]";
    out += " /BitsPerComponent 8 /Filter /DCTDecode";
  } else {
    out += " /BitsPerComponent ";
    AppendNumber(out, image.bitsPerComponent);
    // Predictor 15 means PNG row filters: the inflated data must have a filter byte before each
    // row. Columns, Colors and BitsPerComponent tell the reader the row length, so 100 RGB pixels
    // at 8 bits make 1 + 300 bytes.
    out += " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns ";
    AppendNumber(out, image.width);
    out += " /Colors ";
    AppendNumber(out, SamplesPerPixel(image.colours));
    out += " /BitsPerComponent ";
    AppendNumber(out, image.bitsPerComponent);
    out += " >>";
  }
  AppendLengthAndStream(out, image.data);
  out += "\nendstream";
}

void AppendPageObject(std::string& out, const ImagePage& page, int imageObject) {
  out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  AppendPdfNumber(out, page.width);
  out += ' ';
  AppendPdfNumber(out, page.height);
  out += ']';
  if (page.rotate != 0) {
    out += " /Rotate ";
    AppendNumber(out, page.rotate);
  }
  out += " /Resources << /XObject << /Im0 ";
  AppendNumber(out, imageObject);
  out += " 0 R >> /ProcSet [/PDF /ImageC] >> /Contents ";
  // Relies on the content stream being numbered right after the image.
  AppendNumber(out, imageObject + 1);
  out += " 0 R >>";
}

void AppendNumbers(std::string& out, std::initializer_list<double> values) {
  for (double v : values) {
    AppendPdfNumber(out, v);
    out += ' ';
  }
}

void AppendContentObject(std::string& out, const ImagePage& page) {
  std::string content = "q\n";
  if (page.clipped) {
    AppendNumbers(content, {page.clip.x, page.clip.y, page.clip.width, page.clip.height});
    content += "re W n\n";
  }
  const PageRect at = page.placement.width != 0 ? page.placement : PageRect{0, 0, page.width, page.height};
  AppendNumbers(content, {at.width, 0, 0, at.height, at.x, at.y});
  content += "cm\n/Im0 Do\nQ\n";
  out += "<<";
  AppendLengthAndStream(out, content);
  out += "endstream";  // the content's own final LF precedes it
}

}  // namespace

ImagePage LaidOutPage(const PdfImage& image, const PageLayout& layout, int rotate) {
  ImagePage page;
  page.image = image;
  page.width = layout.page.width;
  page.height = layout.page.height;
  page.rotate = rotate;
  page.placement = layout.image;
  page.clipped = layout.clipped;
  page.clip = layout.clip;
  return page;
}

ImageColours ColoursOfComponents(std::int32_t components) {
  if (components == 1) return ImageColours::Gray;
  if (components == 4) return ImageColours::Cmyk;
  // Any count other than 1 or 4 is treated as RGB.
  return ImageColours::Rgb;
}

std::string BuildImagePagesPdf(const std::vector<ImagePage>& pages, const std::u16string& title,
                               const std::vector<std::u16string>& inputNames) {
  // The profiles kept follow all the pages, so that a file without one is
  // numbered as it always was.
  std::vector<int> iccObjects(pages.size(), 0);
  int objects = 2 + 3 * static_cast<int>(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (KeepsIccProfile(pages[i].image)) iccObjects[i] = ++objects;
  const int metadata = ++objects;
  // The document information, numbered last, is written right behind the
  // header: the program's mark is read back from there.
  const int info = ++objects;
  const DocumentInfo document = NewDocumentInfo(title, inputNames);
  std::string out;
  // Everything but the image data and the palettes fits in well under 2 KiB
  // a page: one allocation, one copy of the data.
  std::size_t reserve = 2048;
  bool sixteenBits = false;
  for (const ImagePage& p : pages) {
    reserve += p.image.data.size() + 2 * p.image.palette.size() + p.image.iccProfile.size() + 2048;
    sixteenBits |= !p.image.dct && p.image.bitsPerComponent == 16;
  }
  out.reserve(reserve);
  // Sixteen bits per component came with PDF 1.5.
  out += sixteenBits ? "%PDF-1.5\n" : "%PDF-1.4\n";
  out += "%\xE2\xE3\xCF\xD3\n";
  const auto infoOffset = static_cast<long long>(out.size());
  out += ToolMarkObject(info, document);
  std::vector<long long> offsets;
  offsets.reserve(static_cast<std::size_t>(objects));
  char buf[96];
  auto beginObject = [&](int number) {
    offsets.push_back(static_cast<long long>(out.size()));
    std::snprintf(buf, sizeof buf, "%d 0 obj\n", number);
    out += buf;
  };
  auto endObject = [&]() { out += "\nendobj\n"; };

  beginObject(1);
  out += "<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /DisplayDocTitle true >> /Metadata ";
  AppendNumber(out, metadata);
  out += " 0 R >>";
  endObject();
  beginObject(2);
  out += "<< /Type /Pages /Kids [";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i) out += ' ';
    AppendNumber(out, 3 + 3 * static_cast<std::int64_t>(i));
    out += " 0 R";
  }
  out += "] /Count ";
  AppendNumber(out, static_cast<std::int64_t>(pages.size()));
  out += " >>";
  endObject();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int first = 3 + 3 * static_cast<int>(i);
    beginObject(first);
    AppendPageObject(out, pages[i], first + 1);
    endObject();
    beginObject(first + 1);
    AppendImageObject(out, pages[i].image, iccObjects[i]);
    endObject();
    beginObject(first + 2);
    AppendContentObject(out, pages[i]);
    endObject();
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (iccObjects[i] == 0) continue;
    beginObject(iccObjects[i]);
    AppendIccObject(out, pages[i].image);
    endObject();
  }

  beginObject(metadata);
  SerializePdfValue(out, MetadataStream(document));
  endObject();
  offsets.push_back(infoOffset);

  const auto xref = static_cast<long long>(out.size());
  std::snprintf(buf, sizeof buf, "xref\n0 %d\n0000000000 65535 f \n", objects + 1);
  out += buf;
  for (long long offset : offsets) {
    std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", offset);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%lld\n%%%%EOF\n",
                objects + 1, info, xref);
  out += buf;
  return out;
}

bool WriteImagePagesPdf(const std::u16string& destination, const std::vector<ImagePage>& pages,
                        const std::u16string& title, const std::vector<std::u16string>& inputNames) {
  return platform::WriteWholeFile(destination, BuildImagePagesPdf(pages, title, inputNames));
}
