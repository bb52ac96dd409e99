// The pixel budget of the imaging backends: an image whose header declares
// more than kMaxImagePixels is refused by Open before any pixel is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/text.h"
#include "convert/image_to_pdf.h"
#include "platform/fs.h"
#include "platform/imaging.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

void PutBe16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>((value >> 8) & 0xFF);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// A committed JPEG with its frame header rewritten to declare width x height
// (the scan data no longer fits, which only a decoder would notice).
std::string JpegDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string jpeg = ReadFileBytes(TestDataPath(u"images/rgb_72.jpg"));
  for (std::size_t p = 2; p + 9 < jpeg.size();) {
    const unsigned char marker = static_cast<unsigned char>(jpeg[p + 1]);
    if (static_cast<unsigned char>(jpeg[p]) != 0xFF) return {};
    if (marker == 0xC0 || marker == 0xC2) {
      PutBe16(jpeg, p + 5, height);
      PutBe16(jpeg, p + 7, width);
      return jpeg;
    }
    p += 2 + ((static_cast<unsigned char>(jpeg[p + 2]) << 8) | static_cast<unsigned char>(jpeg[p + 3]));
  }
  return {};
}

// A one-bit grey PNG header of width x height with one empty IDAT: a few
// dozen bytes that would decode to the whole declared size.
std::string PngDeclaring(std::uint32_t width, std::uint32_t height) {
  std::string ihdr = "IHDR";
  for (std::uint32_t v : {width, height}) {
    for (int shift : {24, 16, 8, 0}) ihdr.push_back(static_cast<char>((v >> shift) & 0xFF));
  }
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);
  // The CRCs are left zero: a budget check must refuse before it reads them.
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0d", 4) + ihdr + std::string(4, '\0') +
         std::string("\0\0\0\0IDAT\0\0\0\0", 12) + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

TEST(ImagingPixelBudget, HeadersAboveTheBudgetAreRefusedBeforeDecoding) {
  TempDir dir;
  static_assert(platform::kMaxImagePixels == 300'000'000);
  struct Case {
    const char16_t* name;
    std::string bytes;
  };
  const Case cases[] = {
      {u"30000.png", PngDeclaring(30000, 30000)},
      {u"just_over.jpg", JpegDeclaring(20000, 15001)},  // 300 020 000 pixels
      {u"wide.jpg", JpegDeclaring(65535, 65535)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty());
    ASSERT_TRUE(platform::WriteNewFile(dir / c.name, c.bytes));
    platform::DecodedImage image;
    EXPECT_FALSE(image.Open(dir / c.name)) << Utf16ToUtf8(c.name);
    std::u16string error;
    EXPECT_FALSE(ConvertImageToPdf(dir / c.name, dir / u"out.pdf", error));
    EXPECT_EQ(error, u"无法解码图片") << Utf16ToUtf8(c.name);
    EXPECT_FALSE(platform::PathExists(dir / u"out.pdf"));
  }
}

#ifndef _WIN32
// The Qt backend reads only a JPEG's header when it opens it, so the bound
// itself can be checked without decoding 300 megapixels. (GDI+ under Wine
// decodes at once, which a rewritten header fails.)
TEST(ImagingPixelBudget, ExactlyTheBudgetStillOpens) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"at_bound.jpg", JpegDeclaring(20000, 15000)));
  platform::DecodedImage image;
  ASSERT_TRUE(image.Open(dir / u"at_bound.jpg"));
  EXPECT_EQ(image.info().width, 20000u);
  EXPECT_EQ(image.info().height, 15000u);
}

TEST(ImagingSpecialFiles, AFifoIsRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(Utf16ToUtf8(dir / u"b.jpg").c_str(), 0600), 0);
  platform::DecodedImage image;
  EXPECT_FALSE(image.Open(dir / u"b.jpg"));
  std::u16string error;
  EXPECT_FALSE(ConvertImageToPdf(dir / u"b.jpg", dir / u"out.pdf", error));
  EXPECT_EQ(error, u"无法解码图片");
}
#endif

}  // namespace
