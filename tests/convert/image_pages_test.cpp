// Images as users have them, through the imaging backend of the build (Qt and
// libexif natively, GDI+ under Wine) to PDF, read back page by page: phone
// photos turned upright, resolutions taken in the one order both builds
// share, every page of a TIFF, PNGs embedded without decoding.
#include "convert/image_to_pdf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "convert/png_image.h"
#include "platform/fs.h"
#include "platform/imaging.h"
#include "support/png_rows.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace {

struct Page {
  double width = -1, height = -1;
  int rotate = 0;
  std::string imageDict;  // the image object up to "stream"
  std::string stream;
  std::string content;  // the page's content stream
};

// The pages of a file the image-pages writer made, in page-tree order.
std::vector<Page> ReadPages(const std::string& pdf) {
  std::vector<Page> pages;
  std::size_t at = 0;
  while ((at = pdf.find("/Type /Page /Parent 2 0 R /MediaBox [0 0 ", at)) != std::string::npos) {
    Page page;
    char* end = nullptr;
    page.width = std::strtod(pdf.c_str() + at + 41, &end);
    page.height = std::strtod(end, &end);
    const std::size_t dictEnd = pdf.find("/Contents", at);
    const std::size_t rotate = pdf.find("/Rotate ", at);
    if (rotate != std::string::npos && rotate < dictEnd) page.rotate = std::atoi(pdf.c_str() + rotate + 8);
    const std::size_t im = pdf.find("/Im0 ", at);
    const int object = std::atoi(pdf.c_str() + im + 5);
    std::string header = "\n";
    header += std::to_string(object);
    header += " 0 obj\n";
    const std::size_t obj = pdf.find(header);
    const std::size_t streamAt = pdf.find(">>\nstream\n", obj);
    page.imageDict = pdf.substr(obj + 1, streamAt + 2 - obj - 1);
    const std::size_t len = page.imageDict.rfind("/Length ");
    const std::size_t n = std::stoul(page.imageDict.substr(len + 8));
    page.stream = pdf.substr(streamAt + 10, n);
    const std::size_t contentObj = pdf.find("\n" + std::to_string(object + 1) + " 0 obj\n");
    const std::size_t contentAt = pdf.find("stream\n", contentObj) + 7;
    page.content = pdf.substr(contentAt, pdf.find("endstream", contentAt) - contentAt);
    pages.push_back(page);
    at = dictEnd;
  }
  return pages;
}

std::u16string Fixture(const std::string& name) { return TestDataPath(u"images/" + AsciiToUtf16(name)); }

std::string ReadFixture(const std::string& name) {
  std::string data;
  platform::ReadWholeFile(Fixture(name), data);
  return data;
}

class ImagePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(platform::ImagingStartup()); }
  static void TearDownTestSuite() { platform::ImagingShutdown(); }

  std::vector<Page> Convert(const std::string& name, std::u16string* error = nullptr,
                            const ImageOptions& options = {}) {
    const std::u16string out = dir_ / u"out.pdf";
    std::u16string text;
    if (!ConvertImageToPdf(Fixture(name), out, text, options)) {
      if (error) *error = text;
      return {};
    }
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(out, bytes), platform::ReadStatus::Ok);
    return ReadPages(bytes);
  }

  TempDir dir_;
};

TEST_F(ImagePages, PhonePhotosComeOutUpright) {
  if (UnderWine()) GTEST_SKIP() << "Wine's GDI+ lists no EXIF property items: it reads no orientation";
  // Upright, every fixture shows 48 x 32 pixels at 72 dpi: red top left, lime
  // top right, blue bottom left, yellow bottom right.
  const struct {
    int orientation;
    bool passesThrough;
    int rotate;
  } cases[] = {{1, true, 0},  {2, false, 0}, {3, true, 180}, {4, false, 0},
               {5, false, 0}, {6, true, 90}, {7, false, 0},  {8, true, 270}};
  for (const auto& c : cases) {
    const std::string name = "orientation_" + std::to_string(c.orientation) + ".jpg";
    SCOPED_TRACE(name);
    const std::vector<Page> pages = Convert(name);
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    EXPECT_EQ(page.rotate, c.rotate);
    if (c.passesThrough) {
      EXPECT_EQ(page.stream, ReadFixture(name)) << "the JPEG bytes stay as they are";
      // The page keeps the stored pixels' size; /Rotate turns it.
      const bool stored90 = c.orientation >= 5;
      EXPECT_DOUBLE_EQ(page.width, stored90 ? 32 : 48);
      EXPECT_DOUBLE_EQ(page.height, stored90 ? 48 : 32);
      continue;
    }
    EXPECT_NE(page.imageDict.find("/Width 48 /Height 32 "), std::string::npos) << page.imageDict;
    EXPECT_DOUBLE_EQ(page.width, 48);
    EXPECT_DOUBLE_EQ(page.height, 32);
    const std::vector<std::uint8_t> px = ImageRgbPixels(page.imageDict, page.stream, 48, 32);
    ASSERT_FALSE(px.empty());
    const struct {
      int x, y, r, g, b;
    } quadrants[] = {{12, 8, 255, 0, 0}, {36, 8, 0, 255, 0}, {12, 24, 0, 0, 255}, {36, 24, 255, 255, 0}};
    for (const auto& q : quadrants) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(q.y) * 48 + static_cast<std::size_t>(q.x)) * 3];
      EXPECT_NEAR(p[0], q.r, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[1], q.g, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[2], q.b, 24) << q.x << "," << q.y;
    }
  }
}

// On A4, fitted: the orientation decides the page's shape before the image
// is fitted, whichever road the image takes; a turned JPEG still passes
// through, its page laid out in the stored frame under /Rotate.
TEST_F(ImagePages, PhonePhotosAreLaidOutOnPaperAsTheyAreShown) {
  if (UnderWine()) GTEST_SKIP() << "Wine's GDI+ lists no EXIF property items: it reads no orientation";
  ImageOptions a4;
  a4.pageSize = PageSizeChoice::A4;
  // Upright, every fixture is 48 x 32 at 72 dpi: a landscape page, the image
  // across its width.
  const char* shown = "841.8898 0 0 561.2598 0 17.0079 cm\n";
  const char* turned = "561.2598 0 0 841.8898 17.0079 0 cm\n";
  const struct {
    int orientation;
    bool passesThrough;
    int rotate;
  } cases[] = {{1, true, 0},  {2, false, 0}, {3, true, 180}, {4, false, 0},
               {5, false, 0}, {6, true, 90}, {7, false, 0},  {8, true, 270}};
  for (const auto& c : cases) {
    const std::string name = "orientation_" + std::to_string(c.orientation) + ".jpg";
    SCOPED_TRACE(name);
    const std::vector<Page> pages = Convert(name, nullptr, a4);
    ASSERT_EQ(pages.size(), 1u);
    const Page& page = pages[0];
    EXPECT_EQ(page.rotate, c.rotate);
    EXPECT_EQ(page.stream == ReadFixture(name), c.passesThrough);
    const bool quarter = c.rotate == 90 || c.rotate == 270;
    EXPECT_EQ(page.width, quarter ? 595.2756 : 841.8898);
    EXPECT_EQ(page.height, quarter ? 841.8898 : 595.2756);
    EXPECT_EQ(page.content, std::string("q\n") + (quarter ? turned : shown) + "/Im0 Do\nQ\n");
  }
}

// Every page of a TIFF and an opaque PNG taken without decoding are laid out
// as any image; covering a page clips the image at the margins.
TEST_F(ImagePages, EveryRoadIsLaidOutTheSame) {
  ImageOptions cover;
  cover.pageSize = PageSizeChoice::Letter;
  cover.orientation = PageOrientation::Portrait;
  cover.fit = PageFit::Cover;
  cover.marginMm = 20;
  const std::string clipped = "q\n56.6929 56.6929 498.6142 678.6142 re W n\n";
  const std::vector<Page> tiff = Convert("pages3.tif", nullptr, cover);
  ASSERT_EQ(tiff.size(), 3u);
  for (const Page& page : tiff) {
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
    EXPECT_TRUE(page.content.starts_with(clipped)) << page.content;
  }
  const std::vector<Page> png = Convert("png_rgb8.png", nullptr, cover);
  ASSERT_EQ(png.size(), 1u);
  PngImage source;
  ASSERT_TRUE(ReadPngImage(ReadFixture("png_rgb8.png"), source));
  EXPECT_EQ(png[0].stream, source.idat) << "still not decoded";
  EXPECT_TRUE(png[0].content.starts_with(clipped)) << png[0].content;
}

TEST_F(ImagePages, ResolutionInOneOrder) {
  const bool wine = UnderWine();
  const struct {
    const char* name;
    double width, height;  // points
    bool needsExif;
  } cases[] = {
      {"exif_72.jpg", 64, 48, true},                    // EXIF only, no JFIF segment
      {"exif_300_jfif_aspect.jpg", 15.36, 11.52, true}, // JFIF units 0: EXIF decides
      {"exif_300_cm.jpg", 15.36, 11.52, true},          // EXIF in dots per centimetre
      {"jfif_150_exif_300.jpg", 30.72, 23.04, false},   // JFIF first
      {"rgb_none.jpg", 48, 36, false},                  // nothing: 96 dpi
      {"png_rgb8_100dpi.png", 28.8, 14.4, false},       // 100 dpi is 100 dpi
      {"png_rgb8_trns.png", 40, 20, false},             // redrawn, same rule
      {"plain.png", 36, 18, false},
  };
  if (wine) std::printf("note: Wine's GDI+ reads no EXIF resolution: the EXIF-only rows are not checked\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (wine && c.needsExif) continue;
    const std::vector<Page> pages = Convert(c.name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, c.width, 0.01);
    EXPECT_NEAR(pages[0].height, c.height, 0.01);
  }
}

TEST_F(ImagePages, EveryPageOfATiff) {
  const struct {
    const char* name;
    std::vector<std::vector<int>> pages;  // width, height pixels; red, green, blue in the middle
    std::vector<std::pair<double, double>> sizes;
  } cases[] = {
      {"pages3.tif",
       {{40, 30, 255, 0, 0}, {30, 50, 0, 255, 0}, {20, 20, 0, 0, 255}},
       {{40, 30}, {14.4, 24}, {4.8, 4.8}}},  // 72, 150 and 300 dpi
      {"multipage.tif", {{20, 20, 255, 0, 0}, {20, 20, 0, 0, 255}}, {{20, 20}, {20, 20}}},
      // Stored sideways, tagged to be turned clockwise: upright red above blue.
      {"orientation_6.tif", {{20, 30, 255, 0, 0}}, {{20, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = Convert(c.name);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<int>& want = c.pages[i];
      EXPECT_NE(pages[i].imageDict.find("/Width " + std::to_string(want[0]) + " /Height " +
                                        std::to_string(want[1]) + " "),
                std::string::npos)
          << pages[i].imageDict;
      EXPECT_NEAR(pages[i].width, c.sizes[i].first, 0.05);
      EXPECT_NEAR(pages[i].height, c.sizes[i].second, 0.05);
      const std::vector<std::uint8_t> px = ImageRgbPixels(pages[i].imageDict, pages[i].stream, want[0], want[1]);
      ASSERT_FALSE(px.empty());
      // A quarter down: in the upper half of every fixture page.
      const std::uint8_t* p = &px[(static_cast<std::size_t>(want[1] / 4) * static_cast<std::size_t>(want[0]) +
                                   static_cast<std::size_t>(want[0] / 2)) * 3];
      EXPECT_NEAR(p[0], want[2], 3);
      EXPECT_NEAR(p[1], want[3], 3);
      EXPECT_NEAR(p[2], want[4], 3);
    }
  }
}

TEST_F(ImagePages, IccProfilesAreKeptWhereTheirColoursFit) {
  const struct {
    const char* name;
    const char* profile;  // the fixture the kept profile equals; null: none kept
    const char* colourSpace;
    const char* alternate;
    int components;
  } cases[] = {
      {"icc_rgb.jpg", "icc_rgb.icc", "[/ICCBased 6 0 R]", "/DeviceRGB", 3},
      {"icc_grey.png", "icc_grey.icc", "[/ICCBased 6 0 R]", "/DeviceGray", 1},
      {"icc_palette.png", "icc_rgb.icc", "[/Indexed [/ICCBased 6 0 R] 7 <", "/DeviceRGB", 3},
      {"icc_grey_in_rgb.jpg", nullptr, "/DeviceRGB", nullptr, 0},
      {"icc_chunk_missing.jpg", nullptr, "/DeviceRGB", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = Convert(c.name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].imageDict.find(std::string("/ColorSpace ") + c.colourSpace), std::string::npos)
        << pages[0].imageDict;
    std::string pdf;
    ASSERT_EQ(platform::ReadWholeFile(dir_ / u"out.pdf", pdf), platform::ReadStatus::Ok);
    if (!c.profile) {
      EXPECT_EQ(pdf.find("/ICCBased"), std::string::npos);
      EXPECT_NE(pdf.find("trailer\n<< /Size 6 "), std::string::npos) << "five objects, as without a profile";
      continue;
    }
    const std::string profile = ReadFixture(c.profile);
    ASSERT_FALSE(profile.empty());
    const std::string object = "\n6 0 obj\n<< /N " + std::to_string(c.components) + " /Alternate " + c.alternate +
                               " /Length " + std::to_string(profile.size()) + " >>\nstream\n" + profile +
                               "\nendstream\nendobj\n";
    EXPECT_NE(pdf.find(object), std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<< /Size 7 "), std::string::npos);
  }
}

TEST_F(ImagePages, OpaquePngsPassThroughWithoutDecoding) {
  const struct {
    const char* name;
    const char* colourSpace;
    int colours, bits;
  } through[] = {
      {"png_rgb8.png", "/DeviceRGB", 3, 8},       {"png_rgb16.png", "/DeviceRGB", 3, 16},
      {"png_grey8.png", "/DeviceGray", 1, 8},     {"png_grey1.png", "/DeviceGray", 1, 1},
      {"png_grey16.png", "/DeviceGray", 1, 16},   {"png_palette8.png", "[/Indexed /DeviceRGB 7 <", 1, 8},
      {"png_palette2.png", "[/Indexed /DeviceRGB 3 <", 1, 2},
  };
  for (const auto& c : through) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = Convert(c.name);
    ASSERT_EQ(pages.size(), 1u);
    PngImage png;
    ASSERT_TRUE(ReadPngImage(ReadFixture(c.name), png));
    EXPECT_EQ(pages[0].stream, png.idat) << "the compressed rows, joined, as they are";
    const std::string params = "/DecodeParms << /Predictor 15 /Columns 40 /Colors " + std::to_string(c.colours) +
                               " /BitsPerComponent " + std::to_string(c.bits) + " >>";
    EXPECT_NE(pages[0].imageDict.find(params), std::string::npos) << pages[0].imageDict;
    EXPECT_NE(pages[0].imageDict.find(std::string("/ColorSpace ") + c.colourSpace), std::string::npos)
        << pages[0].imageDict;
    EXPECT_NEAR(pages[0].width, 40, 0.05);  // 72 dpi
  }
  // Whatever needs flattening or has passes is redrawn on white: its few
  // colours as palette indices, read back at the image's size.
  const struct {
    const char* name;
    int width, height;
  } redrawn[] = {{"png_rgb8_trns.png", 40, 20}, {"png_palette_trns.png", 40, 20},
                 {"png_rgb8_interlaced.png", 40, 20}, {"png_grey_alpha.png", 40, 20}, {"alpha.png", 60, 30}};
  for (const auto& r : redrawn) {
    SCOPED_TRACE(r.name);
    const std::vector<Page> pages = Convert(r.name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].imageDict.find("/ColorSpace [/Indexed /DeviceRGB "), std::string::npos) << pages[0].imageDict;
    EXPECT_EQ(ImageRgbPixels(pages[0].imageDict, pages[0].stream, r.width, r.height).size(),
              static_cast<std::size_t>(r.width * r.height * 3));
  }
  // A damaged file is not passed on: the decoder says what it makes of it.
  std::string broken = ReadFixture("png_rgb8.png");
  broken[broken.find("IDAT") + 10] ^= 0x55;
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"broken.png", broken));
  std::u16string text;
  const bool ok = ConvertImageToPdf(dir_ / u"broken.png", dir_ / u"broken.pdf", text);
  if (ok) {
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(dir_ / u"broken.pdf", bytes), platform::ReadStatus::Ok);
    PngImage png;
    ASSERT_TRUE(ReadPngImage(broken, png));
    EXPECT_FALSE(png.intact);
    ASSERT_EQ(ReadPages(bytes).size(), 1u);
    EXPECT_NE(ReadPages(bytes)[0].stream, png.idat);
  } else {
    EXPECT_EQ(text, u"无法解码图片");
  }
}

TEST_F(ImagePages, AFileWhosePagesCannotAllBeReadFails) {
  // pages3.tif with the offset of its third page's directory pointing past
  // the end: the first two pages read, the third does not.
  std::string tiff = ReadFixture("pages3.tif");
  ASSERT_EQ(tiff.substr(0, 2), "II");
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at + 3])) << 24;
  };
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tiff[at + 1])) << 8;
  };
  std::size_t ifd = u32(4);
  for (int page = 0; page < 2; ++page) ifd = u32(ifd + 2 + 12 * u16(ifd));
  // The third page's directory: its strip offsets entry (tag 273) is sent
  // far beyond the file.
  const std::size_t entries = u16(ifd);
  bool damaged = false;
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = ifd + 2 + 12 * e;
    if (u16(at) == 273) {
      tiff[at + 8] = '\xF0';
      tiff[at + 9] = '\xFF';
      tiff[at + 10] = '\xFF';
      tiff[at + 11] = '\x0F';
      damaged = true;
    }
  }
  ASSERT_TRUE(damaged);
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"damaged.tif", tiff));
  std::u16string text = u"old";
  EXPECT_FALSE(ConvertImageToPdf(dir_ / u"damaged.tif", dir_ / u"damaged.pdf", text));
  EXPECT_EQ(text, u"无法解码图片");
}

}  // namespace
