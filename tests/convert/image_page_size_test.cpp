/*
 * Checks how pixel counts and a resolution become a page size in points, pixels * 72 / dpi. Each
 * row goes through ImagePageSize and then through the number writer of the PDF code, so the text
 * compared is what a page would carry. Two exact comparisons of doubles follow, which the rounded
 * text could not stand in for.
 */
#include "convert/image_page_size.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/single_image_pdf.h"

namespace {

TEST(ImagePageSize, PointsFromPixelsAndResolution) {
  // Each axis uses its own resolution: 100 pixels at 200 and 50 dpi give 36 and 144. A missing
  // horizontal value is not taken from the vertical one.
  const struct {
    const char* what;
    std::uint32_t w, h;
    double dpiX, dpiY;
    const char* page;  // width and height as the writer puts them
  } cases[] = {
      {"96 dpi: three quarters", 640, 480, 96, 96, "480 360"},
      {"72 dpi: the pixel count", 640, 480, 72, 72, "640 480"},
      {"an A4 scan at 300 dpi", 2480, 3508, 300, 300, "595.2000 841.9200"},
      {"no resolution counts as 96", 640, 480, 0, 0, "480 360"},
      {"negative counts as missing", 640, 480, -72, -1, "480 360"},
      {"missing vertical takes horizontal", 640, 480, 72, 0, "640 480"},
      {"missing horizontal is 96, vertical kept", 640, 480, 0, 72, "480 480"},
      {"different resolutions", 100, 100, 200, 50, "36 144"},
      {"a tiny resolution has no upper bound", 1, 1, 0.001, 0.001, "72000 72000"},
      {"pixels-per-metre resolution", 30, 20, 2834 * 0.0254, 2834 * 0.0254, "30.0068 20.0046"},
  };
  for (const auto& c : cases) {
    const PageSize page = ImagePageSize(c.w, c.h, c.dpiX, c.dpiY);
    std::string text;
    AppendImagePdfNumber(text, page.width);
    text += ' ';
    AppendImagePdfNumber(text, page.height);
    EXPECT_EQ(text, c.page) << c.what;
  }
  // Multiplication first: 2480 * 72 / 300 is exactly the double nearest 595.2.
  EXPECT_EQ(ImagePageSize(2480, 3508, 300, 300).width, 595.2);
  EXPECT_EQ(ImagePageSize(2480, 3508, 300, 300).height, 841.92);
}

}  // namespace
