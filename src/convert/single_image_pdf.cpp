#include "convert/single_image_pdf.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "convert/image_pages_pdf.h"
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

std::string BuildSingleImagePdf(std::string_view imageData, std::int32_t pixelWidth,
                                std::int32_t pixelHeight, bool isJpeg, std::int32_t components,
                                double pageWidth, double pageHeight, bool invertedCmyk,
                                const std::u16string& title) {
  ImagePage page;
  page.image.data = imageData;
  page.image.width = pixelWidth;
  page.image.height = pixelHeight;
  page.image.dct = isJpeg;
  // The Flate form is always 8-bit RGB rows.
  page.image.colours = isJpeg ? ColoursOfComponents(components) : ImageColours::Rgb;
  page.image.invertedCmyk = invertedCmyk;
  page.width = pageWidth;
  page.height = pageHeight;
  return BuildImagePagesPdf({page}, title, {});
}

bool WriteSingleImagePdf(const std::u16string& destination, std::string_view imageData,
                         std::int32_t pixelWidth, std::int32_t pixelHeight, bool isJpeg,
                         std::int32_t components, double pageWidth, double pageHeight,
                         bool invertedCmyk, const std::u16string& title) {
  std::string file = BuildSingleImagePdf(imageData, pixelWidth, pixelHeight, isJpeg, components,
                                         pageWidth, pageHeight, invertedCmyk, title);
  return platform::WriteWholeFile(destination, file);
}
