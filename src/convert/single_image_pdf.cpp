#include "convert/single_image_pdf.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/fs.h"

void AppendPdfNumber(std::string& out, double value) {
  char buf[64];
  // The range test comes first: truncating a value outside int64 (or NaN) is
  // undefined, and such values take the decimal form anyway.
  if (value > -1e15 && value < 1e15) {
    auto whole = static_cast<long long>(value);
    if (static_cast<double>(whole) == value) {
      std::snprintf(buf, sizeof buf, "%lld", whole);
      out += buf;
      return;
    }
  }
  // snprintf follows LC_NUMERIC; the program never leaves the "C" locale, but
  // the point is made certain here because a comma would break the file.
  int n = std::snprintf(buf, sizeof buf, "%.4f", value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buf) {
    for (int i = 0; i < n; ++i)
      if (buf[i] == ',') buf[i] = '.';
    out.append(buf, static_cast<std::size_t>(n));
    return;
  }
  // Huge magnitudes (up to 309 integer digits) need a larger buffer.
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), "%.4f", value);
  for (char& c : big)
    if (c == ',') c = '.';
  out.append(big.data(), static_cast<std::size_t>(n));
}

namespace {

void AppendNumber(std::string& out, std::int64_t value) { AppendPdfNumber(out, static_cast<double>(value)); }

// " /Length N >>", the stream keyword and the data: the end of a stream
// object's dictionary and its data, up to the caller's endstream.
void AppendLengthAndStream(std::string& out, std::string_view data) {
  out += " /Length ";
  AppendNumber(out, static_cast<std::int64_t>(data.size()));
  out += " >>\nstream\n";
  out.append(data);
}

const char* ColourSpace(std::int32_t components) {
  if (components == 1) return "/DeviceGray";
  if (components == 4) return "/DeviceCMYK";
  return "/DeviceRGB";
}

void AppendImageObject(std::string& out, std::string_view data, std::int32_t w, std::int32_t h,
                       bool isJpeg, std::int32_t components, bool invertedCmyk) {
  out += "<< /Type /XObject /Subtype /Image /Width ";
  AppendNumber(out, w);
  out += " /Height ";
  AppendNumber(out, h);
  if (isJpeg) {
    out += " /ColorSpace ";
    out += ColourSpace(components);
    if (components == 4 && invertedCmyk) out += " /Decode [1 0 1 0 1 0 1 0]";
    out += " /BitsPerComponent 8 /Filter /DCTDecode";
  } else {
    out += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
    out += " /DecodeParms << /Predictor 15 /Columns ";
    AppendNumber(out, w);
    out += " /Colors 3 /BitsPerComponent 8 >>";
  }
  AppendLengthAndStream(out, data);
  out += "\nendstream";
}

void AppendPageObject(std::string& out, double pageWidth, double pageHeight) {
  out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
  AppendPdfNumber(out, pageWidth);
  out += ' ';
  AppendPdfNumber(out, pageHeight);
  out += "] /Resources << /XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>";
}

void AppendContentObject(std::string& out, double pageWidth, double pageHeight) {
  std::string content = "q\n";
  AppendPdfNumber(content, pageWidth);
  content += " 0 0 ";
  AppendPdfNumber(content, pageHeight);
  content += " 0 0 cm\n/Im0 Do\nQ\n";
  out += "<<";
  AppendLengthAndStream(out, content);
  out += "endstream";  // the content's own final LF precedes it
}

}  // namespace

std::string BuildSingleImagePdf(std::string_view imageData, std::int32_t pixelWidth,
                                std::int32_t pixelHeight, bool isJpeg, std::int32_t components,
                                double pageWidth, double pageHeight, bool invertedCmyk) {
  constexpr int kObjects = 5;
  std::string out;
  // Everything but the image data fits in well under 2 KiB: one allocation,
  // one copy of the data.
  out.reserve(imageData.size() + 2048);
  out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  long long offsets[kObjects];
  char buf[96];
  for (int i = 0; i < kObjects; ++i) {
    offsets[i] = static_cast<long long>(out.size());
    std::snprintf(buf, sizeof buf, "%d 0 obj\n", i + 1);
    out += buf;
    switch (i + 1) {
      case 1: out += "<< /Type /Catalog /Pages 2 0 R >>"; break;
      case 2: out += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"; break;
      case 3: AppendPageObject(out, pageWidth, pageHeight); break;
      case 4: AppendImageObject(out, imageData, pixelWidth, pixelHeight, isJpeg, components, invertedCmyk); break;
      default: AppendContentObject(out, pageWidth, pageHeight); break;
    }
    out += "\nendobj\n";
  }
  auto xref = static_cast<long long>(out.size());
  std::snprintf(buf, sizeof buf, "xref\n0 %d\n0000000000 65535 f \n", kObjects + 1);
  out += buf;
  for (long long offset : offsets) {
    std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", offset);
    out += buf;
  }
  std::snprintf(buf, sizeof buf, "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%lld\n%%%%EOF\n",
                kObjects + 1, xref);
  out += buf;
  return out;
}

bool WriteSingleImagePdf(const std::u16string& destination, std::string_view imageData,
                         std::int32_t pixelWidth, std::int32_t pixelHeight, bool isJpeg,
                         std::int32_t components, double pageWidth, double pageHeight,
                         bool invertedCmyk) {
  std::string file = BuildSingleImagePdf(imageData, pixelWidth, pixelHeight, isJpeg, components,
                                         pageWidth, pageHeight, invertedCmyk);
  return platform::WriteWholeFile(destination, file);
}
