// The imaging seam over the image fixtures, through the backend of the build
// (Qt and libexif natively, GDI+ under Wine): what each file says about its
// size, resolution, orientation and pages, and what drawing it upright gives.
#include "platform/imaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

std::u16string Fixture(const char* name) { return TestDataPath(u"images/" + AsciiToUtf16(name)); }

constexpr double kAny = -1;  // a value the backends may differ on: not checked

struct InfoCase {
  const char* name;
  std::uint32_t width, height;
  double dpi;      // the decoder's own, the same both ways; 0: the file states none
  double exifDpi;  // 0: no EXIF resolution
  int orientation;
  std::uint32_t pages;
};

class Imaging : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(platform::ImagingStartup()); }
  static void TearDownTestSuite() { platform::ImagingShutdown(); }
};

TEST_F(Imaging, FilesDescribeThemselves) {
  const InfoCase cases[] = {
      // Orientation and resolution of phone photos live in EXIF only. What a
      // decoder takes as its own resolution for them is its business (GDI+
      // may take EXIF's): the conversion asks EXIF first.
      {"orientation_1.jpg", 48, 32, kAny, 72, 1, 1},
      {"orientation_2.jpg", 48, 32, kAny, 72, 2, 1},
      {"orientation_3.jpg", 48, 32, kAny, 72, 3, 1},
      {"orientation_4.jpg", 48, 32, kAny, 72, 4, 1},
      {"orientation_5.jpg", 32, 48, kAny, 72, 5, 1},
      {"orientation_6.jpg", 32, 48, kAny, 72, 6, 1},
      {"orientation_7.jpg", 32, 48, kAny, 72, 7, 1},
      {"orientation_8.jpg", 32, 48, kAny, 72, 8, 1},
      {"exif_72.jpg", 64, 48, kAny, 72, 0, 1},
      {"exif_300_jfif_aspect.jpg", 64, 48, kAny, 300, 0, 1},
      {"exif_300_cm.jpg", 64, 48, kAny, 118.1 * 2.54, 0, 1},
      {"jfif_150_exif_300.jpg", 64, 48, 150, 300, 0, 1},
      {"rgb_300.jpg", 64, 48, 300, 0, 0, 1},
      // A PNG that states 100 dpi states it, whatever a toolkit's default is.
      {"png_rgb8_100dpi.png", 40, 20, 100, 0, 0, 1},
      {"png_rgb8.png", 40, 20, 72, 0, 0, 1},
      {"png_palette2.png", 40, 20, 72, 0, 0, 1},
      {"png_grey16.png", 40, 20, 72, 0, 0, 1},
      {"plain.png", 48, 24, 0, 0, 0, 1},
      {"photo.bmp", 40, 30, 72, 0, 0, 1},
      {"animated.gif", 16, 16, 0, 0, 0, 1},  // frames of an animation are not pages
      {"single.tif", 60, 30, 300, 0, 0, 1},
      {"multipage.tif", 20, 20, 72, 0, 0, 2},
      {"pages3.tif", 40, 30, 72, 0, 0, 3},
      {"orientation_6.tif", 30, 20, 72, 0, 6, 1},
  };
  const bool wine = UnderWine();
  if (wine)
    std::printf("note: Wine's GDI+ lists no property items for JPEG and PNG (EXIF orientation and "
                "resolution unread) and flags a made-up 96 dpi as the file's own\n");
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DecodedImage image;
    ASSERT_TRUE(image.Open(Fixture(c.name)));
    const platform::ImageInfo& info = image.info();
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    const double dpi = (wine && c.dpi == 0) ? 96 : c.dpi;
    if (dpi != kAny) {
      EXPECT_NEAR(info.horizontalDpi, dpi, 0.05);  // pixels per metre
      EXPECT_NEAR(info.verticalDpi, dpi, 0.05);
    }
    EXPECT_EQ(info.pageCount, c.pages);
    if (wine && std::string(c.name).find(".jpg") != std::string::npos) continue;
    EXPECT_NEAR(info.exifHorizontalDpi, c.exifDpi, 0.01);
    EXPECT_NEAR(info.exifVerticalDpi, c.exifDpi, 0.01);
    // 0 and 1 both mean as stored (Qt reports a TIFF's 1 as none).
    EXPECT_EQ(std::max(info.orientation, 1), std::max(c.orientation, 1));
  }
}

// The canvas is turned upright: width and height swap for 5 to 8. (What it
// shows is checked through the converter's renders.)
TEST_F(Imaging, DrawingUprightTurnsTheCanvas) {
  for (int o = 0; o <= 8; ++o) {
    SCOPED_TRACE(o);
    platform::DecodedImage image;
    ASSERT_TRUE(image.Open(Fixture("png_rgb8.png")));  // 40 x 20
    platform::RgbCanvas canvas;
    ASSERT_TRUE(platform::DrawOnWhiteCanvas(image, canvas, o));
    std::string png;
    ASSERT_TRUE(platform::EncodeCanvasAsPng(canvas, png));
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 1])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 2])) << 8 |
             static_cast<unsigned char>(png[i + 3]);
    };
    const bool swapped = o >= 5;
    EXPECT_EQ(be32(16), swapped ? 20u : 40u);  // IHDR width
    EXPECT_EQ(be32(20), swapped ? 40u : 20u);
  }
}

TEST_F(Imaging, EachPageOfATiffHasItsOwnSizeAndResolution) {
  const struct {
    std::uint32_t width, height;
    double dpi;
  } pages[] = {{40, 30, 72}, {30, 50, 150}, {20, 20, 300}};
  platform::DecodedImage image;
  ASSERT_TRUE(image.Open(Fixture("pages3.tif")));
  ASSERT_EQ(image.info().pageCount, 3u);
  // Out of order on purpose: a page is found again after a later one.
  for (std::uint32_t index : {1u, 2u, 0u, 2u}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(image.SelectPage(index));
    EXPECT_EQ(image.info().width, pages[index].width);
    EXPECT_EQ(image.info().height, pages[index].height);
    EXPECT_NEAR(image.info().horizontalDpi, pages[index].dpi, 0.05);
    EXPECT_EQ(image.info().pageCount, 3u);
    platform::RgbCanvas canvas;
    EXPECT_TRUE(platform::DrawOnWhiteCanvas(image, canvas));
  }
  EXPECT_FALSE(image.SelectPage(3));

  platform::DecodedImage single;
  ASSERT_TRUE(single.Open(Fixture("png_rgb8.png")));
  EXPECT_TRUE(single.SelectPage(0));
  EXPECT_EQ(single.info().width, 40u);
  EXPECT_FALSE(single.SelectPage(1));
}

}  // namespace
