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
    std::string contentHeader = "\n";
    contentHeader += std::to_string(object + 1);
    contentHeader += " 0 obj\n";
    const std::size_t contentObj = pdf.find(contentHeader);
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

// The EXIF orientation fixtures: those a page's /Rotate shows pass through,
// the mirrored ones are redrawn.
const struct {
  int orientation;
  bool passesThrough;
  int rotate;
} kOrientations[] = {{1, true, 0},  {2, false, 0}, {3, true, 180}, {4, false, 0},
                     {5, false, 0}, {6, true, 90}, {7, false, 0},  {8, true, 270}};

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
  for (const auto& c : kOrientations) {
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
  for (const auto& c : kOrientations) {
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

// A 24-bit BMP of `w` x `h` pixels at 300 dpi, each pixel `colour(x, y)`.
std::string Bmp300(int w, int h, std::uint32_t (*colour)(int x, int y)) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string b;
  auto u16 = [&b](unsigned v) { b += char(v & 255); b += char(v >> 8 & 255); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  b += "BM";
  u32(54 + stride * h); u32(0); u32(54);
  u32(40); u32(w); u32(h); u16(1); u16(24); u32(0); u32(stride * h);
  u32(11811); u32(11811); u32(0); u32(0);  // 300 dpi as pixels a metre
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, y);
      row += char(c & 255); row += char(c >> 8 & 255); row += char(c >> 16 & 255);
    }
    row.resize(static_cast<std::size_t>(stride));
    b += row;
  }
  return b;
}

// The sampling factors of a baseline JPEG's components ("22 11 11" for
// 4:2:0); empty when it has no baseline frame header.
std::string BaselineSampling(const std::string& jpeg) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return {};
  const int components = static_cast<unsigned char>(jpeg[sof + 9]);
  std::string out;
  char buf[4];
  for (int i = 0; i < components; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(jpeg[sof + 11 + 3 * static_cast<std::size_t>(i)]));
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// 标准 and 小 at the image's own size: a 300 dpi photo is redrawn at 200 or
// 150 dpi as a baseline 4:2:0 JPEG on a page of unchanged size; a drawing of
// few colours stays indexed and lossless at its own pixels; what is already
// below the resolution passes through as it is.
TEST_F(ImagePages, SmallerFilesResampleOnlyWhatIsAboveTheTarget) {
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"photo.bmp", Bmp300(90, 60, [](int x, int y) {
    return std::uint32_t(x * 255 / 89) << 16 | std::uint32_t(y * 255 / 59) << 8 | 0x40u;
  })));
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"drawing.bmp", Bmp300(90, 60, [](int x, int y) {
    return (x / 30 + y / 20) % 2 ? 0xFFFFFFu : 0x2040C0u;
  })));
  const auto convert = [this](const std::u16string& name, ImageSizeChoice size) {
    ImageOptions options;
    options.size = size;
    std::u16string text;
    std::string pdf;
    EXPECT_TRUE(ConvertImageToPdfBytes(dir_ / name, pdf, text, options)) << Utf16ToUtf8(text);
    return ReadPages(pdf);
  };
  const struct {
    ImageSizeChoice size;
    const char* dimensions;
  } sizes[] = {{ImageSizeChoice::Standard, "/Width 60 /Height 40 "}, {ImageSizeChoice::Small, "/Width 45 /Height 30 "}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.dimensions);
    const std::vector<Page> photo = convert(u"photo.bmp", c.size);
    ASSERT_EQ(photo.size(), 1u);
    EXPECT_EQ(photo[0].width, 21.6) << "the page keeps the image's own size";
    EXPECT_EQ(photo[0].height, 14.4);
    EXPECT_NE(photo[0].imageDict.find(c.dimensions), std::string::npos) << photo[0].imageDict;
    EXPECT_NE(photo[0].imageDict.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"),
              std::string::npos) << photo[0].imageDict;
    EXPECT_EQ(BaselineSampling(photo[0].stream), "22 11 11");
    // The corners keep their colours: drawn from the JPEG, left is dark, right red.
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"embedded.jpg", photo[0].stream));
    platform::DecodedImage decoded;
    ASSERT_TRUE(decoded.Open(dir_ / u"embedded.jpg"));
    platform::RgbCanvas canvas;
    ASSERT_TRUE(platform::DrawOnWhiteCanvas(decoded, canvas));
    std::vector<std::uint8_t> middle;
    std::uint32_t w = 0, h = 0, y = 0;
    ASSERT_TRUE(platform::ReadCanvasRows(canvas, w, h, [&](const std::uint8_t* rgb) {
      if (y++ == h / 2) middle.assign(rgb, rgb + w * 3);
    }));
    ASSERT_EQ(middle.size(), std::size_t{w} * 3);
    EXPECT_LT(middle[3], 40) << "left edge: little red";
    EXPECT_GT(middle[(w - 2) * 3], 215) << "right edge: full red";
    EXPECT_NEAR(middle[(w / 2) * 3 + 1], 128, 30) << "half green down the middle";

    const std::vector<Page> drawing = convert(u"drawing.bmp", c.size);
    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_NE(drawing[0].imageDict.find("/Width 90 /Height 60 /ColorSpace [/Indexed /DeviceRGB 1 <2040C0FFFFFF>]"),
              std::string::npos) << drawing[0].imageDict;
  }
  ImageOptions standard;
  standard.size = ImageSizeChoice::Standard;
  const std::vector<Page> below = Convert("icc_rgb.jpg", nullptr, standard);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].stream, ReadFixture("icc_rgb.jpg")) << "72 dpi is below the target: passed through";
  const std::vector<Page> above = Convert("icc_rgb.jpg", nullptr, [] {
    ImageOptions o;
    o.pageSize = PageSizeChoice::A4;  // 64 pixels across 595 points: still below
    o.size = ImageSizeChoice::Small;
    return o;
  }());
  ASSERT_EQ(above.size(), 1u);
  EXPECT_EQ(above[0].stream, ReadFixture("icc_rgb.jpg"));
  // A photo JPEG at 300 dpi (its JFIF density says so) is decoded and redrawn.
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) rgb.insert(rgb.end(), {std::uint8_t(x * 255 / 89), std::uint8_t(y * 255 / 59), 64});
  std::string jpeg;
  ASSERT_TRUE(platform::EncodeRgbJpeg(rgb.data(), 90, 60, 95, jpeg));
  jpeg.insert(2, std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x01\x2C\x01\x2C\x00\x00", 18));
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"photo300.jpg", jpeg));
  std::string pdf;
  std::u16string text;
  ASSERT_TRUE(ConvertImageToPdfBytes(dir_ / u"photo300.jpg", pdf, text, standard));
  const std::vector<Page> scan = ReadPages(pdf);
  ASSERT_EQ(scan.size(), 1u);
  EXPECT_NE(scan[0].imageDict.find("/Width 60 /Height 40 "), std::string::npos) << scan[0].imageDict;
  EXPECT_NE(scan[0].stream, jpeg);
  EXPECT_EQ(BaselineSampling(scan[0].stream), "22 11 11");

  // A grey JPEG has no more than 256 colours, yet it is a photo already lossy:
  // made smaller too, not kept whole as a palette.
  const std::vector<Page> grey = Convert("grey_300.jpg", nullptr, standard);
  ASSERT_EQ(grey.size(), 1u);
  EXPECT_NE(grey[0].imageDict.find("/Width 43 /Height 32 "), std::string::npos) << grey[0].imageDict;
  EXPECT_NE(grey[0].imageDict.find("/DCTDecode"), std::string::npos);
}

TEST_F(ImagePages, ResolutionInOneOrder) {
  const bool wine = UnderWine();
  // The expected points reveal which source was used. The JPEGs are 64 x 48 pixels: 300 dpi gives
  // 64 * 72 / 300 = 15.36, 150 gives 30.72 and the fallback of 96 gives 48. So 30.72 for the file
  // that holds both shows that JFIF won over EXIF.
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
    // Only rows whose answer depends on EXIF are left out; the file with both sources still runs,
    // because JFIF decides it.
    if (wine && c.needsExif) continue;
    const std::vector<Page> pages = Convert(c.name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width, c.width, 0.01);
    EXPECT_NEAR(pages[0].height, c.height, 0.01);
  }
}

TEST_F(ImagePages, EveryPageOfATiff) {
  // Each page has its own resolution, so sizes cannot be carried over from the first: 30 pixels at
  // 150 dpi are 14.4 points, 20 at 300 are 4.8.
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
    // Fatal on a mismatch, as the loop indexes the expected pages by the same counter.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<int>& want = c.pages[i];
      // The space after the height belongs to the match: without it, 30 would also accept 300.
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
      // For the 40 x 30 page the sample is row 7, column 20, at byte (7 * 40 + 20) * 3 = 900. On
      // the sideways fixture the upper half must be red; turned the wrong way, it would be blue.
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
      EXPECT_NE(pdf.find("trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>"), std::string::npos)
          << "seven objects, as without a profile";
      continue;
    }
    const std::string profile = ReadFixture(c.profile);
    ASSERT_FALSE(profile.empty());
    const std::string object = "\n6 0 obj\n<< /N " + std::to_string(c.components) + " /Alternate " + c.alternate +
                               " /Length " + std::to_string(profile.size()) + " >>\nstream\n" + profile +
                               "\nendstream\nendobj\n";
    EXPECT_NE(pdf.find(object), std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<< /Size 9 /Root 1 0 R /Info 8 0 R >>"), std::string::npos)
        << "the profile before the metadata and the document information";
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
    // The expected stream comes from reading the fixture with the same PNG reader the chunk tests
    // cover, so this test is about the embedding and not the parsing.
    PngImage png;
    ASSERT_TRUE(ReadPngImage(ReadFixture(c.name), png));
    EXPECT_EQ(pages[0].stream, png.idat) << "the compressed rows, joined, as they are";
    // PNG rows are zlib data with a filter byte before each row, which a PDF reader can undo
    // itself under predictor 15. It needs the row layout to do so: 40 pixels wide, and one colour
    // per pixel for a palette image, whose samples are indices.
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
    // Three bytes a pixel, so 2400 for 40 x 20 and 5400 for 60 x 30; pixels that could not be read
    // back would give another size.
    EXPECT_EQ(ImageRgbPixels(pages[0].imageDict, pages[0].stream, r.width, r.height).size(),
              static_cast<std::size_t>(r.width * r.height * 3));
  }
  // A damaged file is not passed on: the decoder says what it makes of it.
  std::string broken = ReadFixture("png_rgb8.png");
  // Data begins 4 past the type, so this changes the seventh byte of the compressed rows. The
  // stored CRC is left as it was and no longer matches.
  broken[broken.find("IDAT") + 10] ^= 0x55;
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"broken.png", broken));
  std::u16string text;
  const bool ok = ConvertImageToPdf(dir_ / u"broken.png", dir_ / u"broken.pdf", text);
  // Decoders differ on damaged data, so both outcomes are accepted: a redrawn image, or a failure
  // with the decode message. What must not happen is that the damaged rows appear in the PDF.
  if (ok) {
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(dir_ / u"broken.pdf", bytes), platform::ReadStatus::Ok);
    PngImage png;
    // The reader still returns the damaged rows, which gives the comparison below something to
    // differ from.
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
  // "II" marks a little-endian TIFF; the two readers below put bytes together in that order only.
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
  // The header holds the offset of the first directory at byte 4. A directory is a 2-byte count,
  // that many 12-byte entries and the offset of the next one. With 10 entries at offset 8, the
  // next offset is read at 8 + 2 + 120 = 130. Two such steps lead to the third page.
  std::size_t ifd = u32(4);
  for (int page = 0; page < 2; ++page) ifd = u32(ifd + 2 + 12 * u16(ifd));
  // The third page's directory: its strip offsets entry (tag 273) is sent
  // far beyond the file.
  const std::size_t entries = u16(ifd);
  bool damaged = false;
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = ifd + 2 + 12 * e;
    if (u16(at) == 273) {
      // The last four bytes of an entry are its value or the offset of its values, here set to
      // 0x0FFFFFF0. The chain of directories stays whole, so the file still lists three pages and
      // only the third one's pixels are out of reach.
      tiff[at + 8] = '\xF0';
      tiff[at + 9] = '\xFF';
      tiff[at + 10] = '\xFF';
      tiff[at + 11] = '\x0F';
      damaged = true;
    }
  }
  // Without this, a fixture lacking the tag would be converted undamaged and the failure below
  // would be blamed on the converter.
  ASSERT_TRUE(damaged);
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"damaged.tif", tiff));
  // Starts with other text, to show that a failure replaces what the caller had there.
  std::u16string text = u"old";
  // One unreadable page fails the whole conversion, though two pages were fine; a PDF that
  // silently lacks a page must not count as success.
  EXPECT_FALSE(ConvertImageToPdf(dir_ / u"damaged.tif", dir_ / u"damaged.pdf", text));
  EXPECT_EQ(text, u"无法解码图片");
}

}  // namespace
