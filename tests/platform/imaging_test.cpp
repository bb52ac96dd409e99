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
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace {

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

// Each orientation fixture stores its pixels so that turning them as its tag
// says gives the same picture: 48 x 32, red top left, lime top right, blue
// bottom left, yellow bottom right. Drawn upright, every one shows it.
TEST_F(Imaging, DrawingUprightTurnsEachOrientationBack) {
  struct Rgb {
    int r, g, b;
  };
  const struct {
    int x, y;
    Rgb colour;
  } quadrants[] = {{12, 8, {255, 0, 0}}, {36, 8, {0, 255, 0}}, {12, 24, {0, 0, 255}}, {36, 24, {255, 255, 0}}};
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    platform::DecodedImage image;
    ASSERT_TRUE(image.Open(Fixture(("orientation_" + std::to_string(o) + ".jpg").c_str())));
    platform::RgbCanvas canvas;
    // The orientation is passed, not read: Wine's GDI+ does not read it.
    ASSERT_TRUE(platform::DrawOnWhiteCanvas(image, canvas, o));
    std::uint32_t width = 0, height = 0;
    std::string pixels;
    ASSERT_TRUE(platform::ReadCanvasRows(canvas, width, height, [&](const std::uint8_t* rgb) {
      pixels.append(reinterpret_cast<const char*>(rgb), static_cast<std::size_t>(width) * 3);
    }));
    ASSERT_EQ(width, 48u);
    ASSERT_EQ(height, 32u);
    ASSERT_EQ(pixels.size(), 48u * 32u * 3u);
    for (const auto& q : quadrants) {
      const auto* p = reinterpret_cast<const unsigned char*>(&pixels[(static_cast<std::size_t>(q.y) * 48 + q.x) * 3]);
      EXPECT_NEAR(p[0], q.colour.r, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[1], q.colour.g, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[2], q.colour.b, 24) << q.x << "," << q.y;
    }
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

// A grey TIFF of `pages` pages, page k being k + 1 pixels wide and one high,
// in either byte order, with its directories chained page after page.
std::string GreyTiff(int pages, bool littleEndian) {
  auto put = [littleEndian](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = littleEndian ? 8 * i : 8 * (bytes - 1 - i);
      out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  std::string out = littleEndian ? "II" : "MM";
  put(out, 42, 2);
  put(out, 8, 4);
  constexpr int kEntries = 8;
  const std::uint32_t directoryBytes = 2 + 12 * kEntries + 4;
  for (int k = 0; k < pages; ++k) {
    const std::uint32_t here = static_cast<std::uint32_t>(out.size());
    const std::uint32_t pixels = here + directoryBytes;
    const std::uint32_t width = static_cast<std::uint32_t>(k + 1);
    const std::uint32_t padded = (width + 3) / 4 * 4;
    const std::uint32_t next = k + 1 == pages ? 0 : pixels + padded;
    const std::uint32_t entries[kEntries][3] = {{256, 3, width}, {257, 3, 1},      {258, 3, 8},      {259, 3, 1},
                                                {262, 3, 1},     {273, 4, pixels}, {278, 3, 1},      {279, 4, width}};
    put(out, kEntries, 2);
    for (const auto& e : entries) {
      put(out, e[0], 2);
      put(out, e[1], 2);
      put(out, 1, 4);
      if (e[1] == 3) {
        put(out, e[2], 2);
        put(out, 0, 2);
      } else {
        put(out, e[2], 4);
      }
    }
    put(out, next, 4);
    out.append(padded, static_cast<char>(0x80));
  }
  return out;
}

// Pages found through the chain of directories, in any order, in both byte
// orders, and many of them.
TEST_F(Imaging, TiffPagesInBothByteOrdersAreFoundInAnyOrder) {
  TempDir dir;
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "II" : "MM");
    const std::u16string path = dir / (little ? u"ii.tif" : u"mm.tif");
    ASSERT_TRUE(platform::WriteNewFile(path, GreyTiff(200, little)));
    platform::DecodedImage image;
    ASSERT_TRUE(image.Open(path));
    ASSERT_EQ(image.info().pageCount, 200u);
    for (std::uint32_t index : {199u, 0u, 57u, 58u, 3u}) {
      ASSERT_TRUE(image.SelectPage(index)) << index;
      EXPECT_EQ(image.info().width, index + 1);
      EXPECT_EQ(image.info().height, 1u);
    }
  }
}

}  // namespace
