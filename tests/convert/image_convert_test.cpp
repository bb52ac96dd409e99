// Image files through the imaging backend of the build (Qt natively, GDI+
// under Wine) to PDF, checked by reading the PDF back: the image dictionary,
// the media box, the embedded bytes and, for redrawn images, the pixels
// (inflated and unfiltered by the test support).
#include "convert/image_to_pdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "pdf/merge/serializer.h"
#include "platform/fs.h"
#include "platform/imaging.h"
#include "support/held_file.h"
#include "support/png_rows.h"
#include "support/temp_dir.h"

namespace {

struct ImagePdf {
  std::string imageDict;  // object 4 up to "stream"
  std::string stream;     // object 4's data
  double pageWidth = -1, pageHeight = -1;
};

// Reads back what the single-image writer wrote; fails the test on anything
// else.
bool ParseImagePdf(const std::string& pdf, ImagePdf& out) {
  const std::size_t box = pdf.find("/MediaBox [0 0 ");
  const std::size_t obj = pdf.find("4 0 obj\n");
  if (box == std::string::npos || obj == std::string::npos) return false;
  char* end = nullptr;
  const char* p = pdf.c_str() + box + 15;
  out.pageWidth = std::strtod(p, &end);
  out.pageHeight = std::strtod(end, nullptr);
  const std::size_t streamAt = pdf.find(">>\nstream\n", obj);
  if (streamAt == std::string::npos) return false;
  out.imageDict = pdf.substr(obj, streamAt - obj + 2);
  const std::size_t len = out.imageDict.rfind("/Length ");
  if (len == std::string::npos) return false;
  const std::size_t n = std::stoul(out.imageDict.substr(len + 8));
  const std::size_t data = streamAt + 10;
  if (data + n + 10 > pdf.size() || pdf.compare(data + n, 10, "\nendstream") != 0) return false;
  out.stream = pdf.substr(data, n);
  return true;
}

struct Rgb {
  int r, g, b;
};

class ImageConvert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(platform::ImagingStartup()); }
  static void TearDownTestSuite() { platform::ImagingShutdown(); }

  // Converts a fixture (or any path) and reads the PDF back.
  bool Convert(const std::u16string& source, ImagePdf& pdf, std::u16string* error = nullptr) {
    const std::u16string out = dir_ / u"out.pdf";
    std::u16string text = u"untouched";
    const bool ok = ConvertImageToPdf(source, out, text);
    if (error) *error = text;
    if (!ok) return false;
    EXPECT_EQ(text, u"untouched") << "the error text stays as it was on success";
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(out, bytes), platform::ReadStatus::Ok);
    EXPECT_TRUE(ParseImagePdf(bytes, pdf)) << "unexpected PDF layout";
    lastPdfSize_ = bytes.size();
    // The document is titled after its image, in both places that say so.
    std::string title;
    SerializePdfValue(title, MakeTextString(PathStem(source)));
    EXPECT_NE(bytes.find("<</Title " + title + " /Producer "), std::string::npos);
    EXPECT_NE(bytes.find("<rdf:li xml:lang=\"x-default\">" + Utf16ToUtf8(PathStem(source)) + "</rdf:li>"),
              std::string::npos);
    return true;
  }

  TempDir dir_;
  std::size_t lastPdfSize_ = 0;
};

std::u16string Fixture(const char* name) { return TestDataPath(u"images/" + AsciiToUtf16(name)); }

std::string ReadFixture(const char* name) {
  std::string data;
  platform::ReadWholeFile(Fixture(name), data);
  return data;
}

TEST_F(ImageConvert, JpegsPassThroughByteForByte) {
  const struct {
    const char* prefix;
    const char* colourSpace;
  } kinds[] = {
      {"grey", "/ColorSpace /DeviceGray /BitsPerComponent"},
      {"rgb", "/ColorSpace /DeviceRGB /BitsPerComponent"},
      // ImageMagick's CMYK JPEGs carry an Adobe APP14 segment: stored inverted.
      {"cmyk", "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /BitsPerComponent"},
      {"progressive", "/ColorSpace /DeviceRGB /BitsPerComponent"},
  };
  const struct {
    const char* suffix;
    double width, height;  // 64 x 48 pixels in points
  } densities[] = {
      {"_72.jpg", 64, 48},
      {"_96.jpg", 48, 36},
      {"_300.jpg", 15.36, 11.52},
      {"_none.jpg", 48, 36},  // no resolution counts as 96 dpi
  };
  for (const auto& k : kinds) {
    for (const auto& d : densities) {
      const std::string name = std::string(k.prefix) + d.suffix;
      SCOPED_TRACE(name);
      ImagePdf pdf;
      ASSERT_TRUE(Convert(Fixture(name.c_str()), pdf));
      EXPECT_NE(pdf.imageDict.find("/Width 64 /Height 48 "), std::string::npos);
      EXPECT_NE(pdf.imageDict.find(k.colourSpace), std::string::npos) << pdf.imageDict;
      EXPECT_NE(pdf.imageDict.find("/Filter /DCTDecode"), std::string::npos);
      const std::string input = ReadFixture(name.c_str());
      EXPECT_EQ(pdf.stream, input) << "the JPEG is embedded unchanged";
      EXPECT_LT(lastPdfSize_, input.size() + 2048) << "the image, the page and the document information";
      EXPECT_DOUBLE_EQ(pdf.pageWidth, d.width);
      EXPECT_DOUBLE_EQ(pdf.pageHeight, d.height);
    }
  }
}

TEST_F(ImageConvert, JpegExtensionIsFoldedAndPathsMayBeChinese) {
  const std::string jpeg = ReadFixture("rgb_72.jpg");
  for (const char16_t* name : {u"PHOTO.JPG", u"Bild.Jpeg", u"照片 一.jpg"}) {
    const std::u16string path = dir_ / name;
    ASSERT_TRUE(platform::WriteWholeFile(path, jpeg));
    ImagePdf pdf;
    ASSERT_TRUE(Convert(path, pdf)) << Utf16ToUtf8(name);
    EXPECT_EQ(pdf.stream, jpeg) << Utf16ToUtf8(name);
  }
  // Under the name of another kind a JPEG is read for, the content decides:
  // it still passes through. Under a TIFF's name it takes the re-encoding road.
  for (const char16_t* name : {u"photo.png", u"photo.webp"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / name, jpeg));
    ImagePdf pdf;
    ASSERT_TRUE(Convert(dir_ / name, pdf)) << Utf16ToUtf8(name);
    EXPECT_EQ(pdf.stream, jpeg) << Utf16ToUtf8(name);
  }
  const std::u16string tif = dir_ / u"photo.tif";
  ASSERT_TRUE(platform::WriteWholeFile(tif, jpeg));
  ImagePdf pdf;
  ASSERT_TRUE(Convert(tif, pdf));
  EXPECT_NE(pdf.imageDict.find("/Filter /FlateDecode"), std::string::npos);
}

TEST_F(ImageConvert, JpegPixelsAreNeverDecodedOnThePassThroughRoad) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine's GDI+ decodes all pixels when the bitmap is created and refuses a cut JPEG";
#endif
  // Entropy data cut short: a decoder would have to make up the missing rows,
  // but the pass-through road reads only the headers and embeds the bytes.
  const std::string jpeg = ReadFixture("rgb_96.jpg");
  const std::size_t scan = jpeg.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const std::string cut = jpeg.substr(0, scan + 40);
  const std::u16string path = dir_ / u"cut.jpg";
  ASSERT_TRUE(platform::WriteWholeFile(path, cut));
  ImagePdf pdf;
  ASSERT_TRUE(Convert(path, pdf));
  EXPECT_EQ(pdf.stream, cut);
  EXPECT_DOUBLE_EQ(pdf.pageWidth, 48);
}

TEST_F(ImageConvert, RedrawnImagesComeOutOnWhite) {
  const struct {
    const char* name;
    int width, height;
    double pageWidth, pageHeight;  // within 0.05 pt: pixels-per-metre files
    std::vector<std::pair<int, Rgb>> samples;  // x in the middle row -> colour
  } cases[] = {
      {"really_png.jpg", 30, 20, 30, 20, {{15, {0, 128, 0}}}},
      // FF 00 00 04 and a comment holding FF D9: the marker walk meets the end
      // of image first and falls back; decoders skip the stray bytes.
      {"eoi_before_frame.jpg", 40, 20, 40, 20, {{20, {255, 165, 0}}}},
      {"alpha.png", 60, 30, 60, 30, {{5, {255, 255, 255}}, {30, {128, 128, 128}}, {50, {0, 0, 255}}}},
      {"plain.png", 48, 24, 36, 18, {}},
      {"transparent.gif", 32, 16, 24, 12, {{4, {255, 255, 255}}, {24, {255, 0, 0}}}},
      {"animated.gif", 16, 16, 12, 12, {{8, {255, 0, 0}}}},  // the first frame
      {"photo.bmp", 40, 30, 40, 30, {}},
      {"single.tif", 60, 30, 14.4, 7.2, {{30, {128, 0, 128}}}},
      {"multipage.tif", 20, 20, 20, 20, {{10, {255, 0, 0}}}},  // the first page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePdf pdf;
    ASSERT_TRUE(Convert(Fixture(c.name), pdf));
    const std::string dims = "/Width " + std::to_string(c.width) + " /Height " + std::to_string(c.height) + " ";
    EXPECT_NE(pdf.imageDict.find(dims), std::string::npos) << pdf.imageDict;
    // RGB or palette indices (these have few colours), read back alike.
    EXPECT_NE(pdf.imageDict.find("/Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns " +
                                 std::to_string(c.width) + " /Colors "),
              std::string::npos);
    EXPECT_NEAR(pdf.pageWidth, c.pageWidth, 0.05);
    EXPECT_NEAR(pdf.pageHeight, c.pageHeight, 0.05);
    const std::vector<std::uint8_t> px = ImageRgbPixels(pdf.imageDict, pdf.stream, c.width, c.height);
    ASSERT_FALSE(px.empty()) << "the stream is zlib data of PNG-filtered rows";
    for (const auto& [x, want] : c.samples) {
      const std::size_t at = (static_cast<std::size_t>(c.height / 2) * static_cast<std::size_t>(c.width) +
                              static_cast<std::size_t>(x)) * 3;
      EXPECT_NEAR(px[at], want.r, 3) << "x=" << x;
      EXPECT_NEAR(px[at + 1], want.g, 3) << "x=" << x;
      EXPECT_NEAR(px[at + 2], want.b, 3) << "x=" << x;
    }
  }
}

// A 24-bit BMP of `colours` distinct colours, the next one a pixel, rows
// in pairs of two alike.
std::string BmpOfColours(int width, int height, int colours) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * height);
  std::string bmp = "BM";
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(size);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  bmp += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
  for (int i = 0; i < 6; ++i) put32(0);
  for (int y = height - 1; y >= 0; --y) {  // bottom-up
    std::string row;
    for (int x = 0; x < width; ++x) {
      const int c = ((y / 2) * width + x) % colours;
      row += static_cast<char>(c * 7 % 256);  // blue
      row += static_cast<char>(c % 256);      // green
      row += static_cast<char>(c / 256 * 50);  // red
    }
    row.resize(static_cast<std::size_t>(stride), '\0');
    bmp += row;
  }
  return bmp;
}

TEST_F(ImageConvert, RedrawnPixelsKeepEveryColourInTheFewestBits) {
  const struct {
    int colours;
    const char* form;  // the colour space and sample size declared
  } cases[] = {
      {2, "[/Indexed /DeviceRGB 1 <"},     {3, "[/Indexed /DeviceRGB 2 <"},
      {16, "[/Indexed /DeviceRGB 15 <"},   {17, "[/Indexed /DeviceRGB 16 <"},
      {256, "[/Indexed /DeviceRGB 255 <"}, {257, "/DeviceRGB /BitsPerComponent 8"},
      {600, "/DeviceRGB /BitsPerComponent 8"},
  };
  const int bits[] = {1, 2, 4, 8, 8, 8, 8};
  constexpr int kWidth = 37, kHeight = 40;  // rows that end inside a byte
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.colours);
    const std::u16string path = dir_ / u"colours.bmp";
    ASSERT_TRUE(platform::WriteWholeFile(path, BmpOfColours(kWidth, kHeight, c.colours)));
    ImagePdf pdf;
    ASSERT_TRUE(Convert(path, pdf));
    EXPECT_NE(pdf.imageDict.find("/ColorSpace " + std::string(c.form)), std::string::npos) << pdf.imageDict;
    EXPECT_NE(pdf.imageDict.find("/Colors " + std::string(c.colours > 256 ? "3" : "1") + " /BitsPerComponent " +
                                 std::to_string(bits[i]) + " >>"),
              std::string::npos)
        << pdf.imageDict;
    const std::vector<std::uint8_t> px = ImageRgbPixels(pdf.imageDict, pdf.stream, kWidth, kHeight);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int k = ((y / 2) * kWidth + x) % c.colours;
        const std::uint8_t* p = &px[static_cast<std::size_t>(y * kWidth + x) * 3];
        if (p[0] != k / 256 * 50 || p[1] != k % 256 || p[2] != k * 7 % 256) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ from the bitmap";
  }
}

TEST_F(ImageConvert, FailuresSayWhy) {
  const std::u16string kDecode = u"无法解码图片";
  const std::u16string kFailed = u"图片转PDF失败";
  ImagePdf pdf;
  std::u16string error;
  EXPECT_FALSE(Convert(Fixture("not_image.png"), pdf, &error));
  EXPECT_EQ(error, kDecode);
  EXPECT_FALSE(Convert(dir_ / u"missing.jpg", pdf, &error));
  EXPECT_EQ(error, kDecode);
  ASSERT_TRUE(platform::WriteWholeFile(dir_ / u"empty.gif", ""));
  EXPECT_FALSE(Convert(dir_ / u"empty.gif", pdf, &error));
  EXPECT_EQ(error, kDecode);
#ifdef _WIN32
  // A file another program holds is no undecodable image.
  for (const char* name : {"rgb_96.jpg", "alpha.png"}) {
    const std::u16string copy = dir_ / AsciiToUtf16(name);
    ASSERT_TRUE(platform::WriteWholeFile(copy, ReadFixture(name)));
    HeldFile held(copy);
    ASSERT_TRUE(held.held()) << name;
    EXPECT_FALSE(Convert(copy, pdf, &error)) << name;
    EXPECT_EQ(error, u"文件被其他程序占用") << name;
  }
#endif

  // Neither road can write into a folder that does not exist.
  std::u16string text = u"old";
  EXPECT_FALSE(ConvertImageToPdf(Fixture("rgb_96.jpg"), dir_ / u"nowhere/out.pdf", text));
  EXPECT_EQ(text, kFailed);
  text = u"old";
  EXPECT_FALSE(ConvertImageToPdf(Fixture("alpha.png"), dir_ / u"nowhere/out.pdf", text));
  EXPECT_EQ(text, kFailed);
}

// Phone and web photos are told by their content, not by their names: a
// JPEG named .heic passes through as a JPEG, a file of no image kind named
// .heic or .webp is an undecodable image. A real WebP, HEIC or AVIF is
// drawn on Linux; on Windows it needs the system's codecs, and without them
// (as under Wine) it says that this is what is missing.
TEST_F(ImageConvert, PhotosAreToldByTheirContent) {
  ImagePdf pdf;
  ASSERT_TRUE(Convert(Fixture("really_jpeg.heic"), pdf));
  EXPECT_EQ(pdf.stream, ReadFixture("really_jpeg.heic"));
  EXPECT_NE(pdf.imageDict.find("/DCTDecode"), std::string::npos) << pdf.imageDict;

  std::u16string error;
  for (const char16_t* name : {u"fake.heic", u"fake.webp", u"fake.avif"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir_ / name, "RIFF\x10\0\0\0not a picture at all"));
    EXPECT_FALSE(Convert(dir_ / name, pdf, &error));
    EXPECT_EQ(error, u"无法解码图片");
  }

  // two_images.heic holds the picture as its primary image and a 40 x 40 one after it.
  for (const char* name : {"photo.webp", "photo_lossless.webp", "photo.heic", "photo.avif", "two_images.heic"}) {
    SCOPED_TRACE(name);
    const bool converted = Convert(Fixture(name), pdf, &error);
#ifdef _WIN32
    if (!converted) {
      EXPECT_EQ(error, u"系统缺少该图片格式的解码组件（HEIF/AVIF 图像扩展）");
      continue;
    }
#endif
    ASSERT_TRUE(converted) << Utf16ToUtf8(error);
    EXPECT_NE(pdf.imageDict.find("/Width 48 /Height 32 "), std::string::npos) << pdf.imageDict;
    // No resolution stated: the 96-dpi rule.
    EXPECT_NEAR(pdf.pageWidth, 36, 0.05);
    EXPECT_NEAR(pdf.pageHeight, 24, 0.05);
  }
}

#ifdef _WIN32
// What GDI+ cannot read goes to the Windows Imaging Component, which decodes
// whatever codec the system has: here a DirectDraw surface (which Wine's has
// too) under a HEIC name, drawn upright with its four colours.
TEST_F(ImageConvert, ImagesGdiPlusCannotReadAreDecodedByTheImagingComponent) {
  const std::u16string path = dir_ / u"照片.heic";
  ASSERT_TRUE(platform::WriteWholeFile(path, ReadFixture("quad.dds")));
  ImagePdf pdf;
  std::u16string error;
  ASSERT_TRUE(Convert(path, pdf, &error)) << Utf16ToUtf8(error);
  ASSERT_NE(pdf.imageDict.find("/Width 48 /Height 32 "), std::string::npos) << pdf.imageDict;
  const std::vector<std::uint8_t> px = ImageRgbPixels(pdf.imageDict, pdf.stream, 48, 32);
  ASSERT_EQ(px.size(), 48u * 32u * 3u);
  const struct {
    int x, y;
    Rgb want;
  } corners[] = {{2, 2, {255, 0, 0}}, {45, 2, {0, 255, 0}}, {2, 29, {0, 0, 255}}, {45, 29, {255, 255, 0}}};
  for (const auto& c : corners) {
    const std::size_t at = (static_cast<std::size_t>(c.y) * 48 + static_cast<std::size_t>(c.x)) * 3;
    EXPECT_NEAR(px[at], c.want.r, 2) << c.x << "," << c.y;
    EXPECT_NEAR(px[at + 1], c.want.g, 2) << c.x << "," << c.y;
    EXPECT_NEAR(px[at + 2], c.want.b, 2) << c.x << "," << c.y;
  }
}
#endif

TEST_F(ImageConvert, AnExistingDestinationIsReplaced) {
  const std::u16string out = dir_ / u"out.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(out, std::string(100000, 'x')));
  std::u16string text;
  ASSERT_TRUE(ConvertImageToPdf(Fixture("grey_72.jpg"), out, text));
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(out, bytes), platform::ReadStatus::Ok);
  EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
}

}  // namespace
