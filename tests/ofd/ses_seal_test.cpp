// Seal pictures read from signatures of both structure versions (written by
// scripts/ses_writer.py), and damaged or hostile DER ending cleanly.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "ofd/ses_seal.h"
#include "platform/fs.h"

namespace {

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A file that fails
// to read marks the test as failed, and the bytes gathered so far are still returned.
std::string ReadData(const char* name) {
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(Utf8ToUtf16(std::string(TOLVEX_TEST_DATA_DIR) + "/ofd/" + name), bytes),
            platform::ReadStatus::Ok)
      << name;
  return bytes;
}

// Writes one DER element: tag, length, content. Up to 127 bytes the length is a single byte;
// beyond that 0x83 announces three length bytes, high byte first, so 300 bytes give 83 00 01 2C.
// Content must stay below 2^24 bytes to fit them.
std::string Tlv(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  std::size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    out += '\x83';
    for (int shift = 16; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  }
  return out + content;
}
std::string Seq(const std::string& content) { return Tlv(0x30, content); }

TEST(SesSeal, ReadsThePictureOfEitherVersion) {
  struct Case {
    const char* file;
    int version;
    SealPictureType type;
    const char* typeName;
    const char* picture;
    double width, height;
    const char16_t* name;
  };
  const Case cases[] = {
      {"ses_v1_png.dat", 1, SealPictureType::Png, "png", "seal.png", 42, 40, u"测试专用章"},
      {"ses_v4_ofd.dat", 4, SealPictureType::Ofd, "ofd", "seal_picture.ofd", 40, 30, u"财务专用章"},
  };
  for (const Case& c : cases) {
    SesSeal seal;
    ASSERT_EQ(ReadSesSeal(ReadData(c.file), seal), SesStatus::Ok) << c.file;
    EXPECT_EQ(seal.version, c.version) << c.file;
    EXPECT_EQ(seal.type, c.type) << c.file;
    EXPECT_EQ(seal.typeName, c.typeName) << c.file;
    EXPECT_EQ(seal.picture, ReadData(c.picture)) << c.file;
    EXPECT_EQ(seal.widthMm, c.width) << c.file;
    EXPECT_EQ(seal.heightMm, c.height) << c.file;
    EXPECT_EQ(seal.name, c.name) << c.file;
  }
}

// The leading bytes win over the type string: PNG data labelled jpg is still Png. When they match
// no known format the string decides, in either letter case, and bmp ends up as Other.
TEST(SesSeal, PictureTypeComesFromTheBytesBeforeTheTypeString) {
  struct Case {
    std::string typeName, bytes;
    SealPictureType type;
  };
  const Case cases[] = {
      {"jpg", "\x89PNG\r\n\x1A\n....", SealPictureType::Png},  // mislabelled
      {"PNG", "\xFF\xD8\xFF\xE0....", SealPictureType::Jpeg},
      {"", "GIF89a....", SealPictureType::Gif},
      {"GIF", "no magic", SealPictureType::Gif},
      {"JPEG", "no magic", SealPictureType::Jpeg},
      {"bmp", "BM......", SealPictureType::Other},
  };
  for (const Case& c : cases) {
    // A bare seal: SESeal without the signature around it, no size given.
    std::string der = Seq(Seq(Seq(Tlv(0x16, "ES") + Tlv(0x02, "\x04")) + Seq(Tlv(0x16, c.typeName) + Tlv(0x04, c.bytes))));
    SesSeal seal;
    ASSERT_EQ(ReadSesSeal(der, seal), SesStatus::Ok) << c.typeName;
    EXPECT_EQ(seal.type, c.type) << c.typeName;
    EXPECT_EQ(seal.picture, c.bytes);
    EXPECT_EQ(seal.widthMm, 0);
  }
}

TEST(SesSeal, DamagedAndHostileInputEndsWithAStatus) {
  const std::string v4 = ReadData("ses_v4_ofd.dat");
  // A type string and a picture lie at the bottom, so the nesting is what makes the read fail;
  // each Seq adds one level.
  std::string deep = Tlv(0x16, "png") + Tlv(0x04, "x");
  for (int i = 0; i < kSesMaxDepth + 4; ++i) deep = Seq(deep);
  std::string many;
  // The loop includes kSesMaxValues itself, giving one value more than the limit. The explicit
  // length 2 keeps the zero byte, at which a plain C string would end.
  for (std::size_t i = 0; i <= kSesMaxValues; ++i) many += std::string("\x05\x00", 2);  // NULL values
  std::string indefinite = v4;
  // Byte 1 opens the outer element's length; 0x80 there is the indefinite form, which BER allows
  // and DER forbids.
  indefinite[1] = '\x80';
  struct Case {
    const char* what;
    std::string der;
    SesStatus status;
  };
  const Case cases[] = {
      {"empty", "", SesStatus::NotDer},
      {"not DER", "%PDF-1.7", SesStatus::NotDer},
      {"cut short", v4.substr(0, v4.size() - 1), SesStatus::NotDer},
      {"indefinite length", indefinite, SesStatus::NotDer},
      {"a length past the end", Seq(std::string("\x04\x84\x7F\xFF\xFF\xFF", 6)), SesStatus::NotDer},
      {"nested too deep", deep, SesStatus::TooLarge},
      {"too many values", Tlv(0x30, many), SesStatus::TooLarge},
      {"no picture", Seq(Tlv(0x02, "\x01") + Tlv(0x16, "ES")), SesStatus::NoPicture},
      {"type string but empty picture", Seq(Tlv(0x16, "png") + Tlv(0x04, "")), SesStatus::NoPicture},
  };
  for (const Case& c : cases) {
    SesSeal seal;
    // A marker set beforehand shows that a failed read leaves the caller's seal as it was.
    seal.typeName = "kept";
    EXPECT_EQ(ReadSesSeal(c.der, seal), c.status) << c.what;
    EXPECT_EQ(seal.typeName, "kept") << c.what;
  }
  // Every cut of a real signature ends cleanly (the sanitizers watch the reads).
  for (std::size_t n = 0; n < v4.size(); ++n) {
    SesSeal seal;
    // The loop stops one byte short of the full file, the one length that may read as Ok.
    EXPECT_NE(ReadSesSeal(std::string_view(v4).substr(0, n), seal), SesStatus::Ok) << n;
  }
  // Zeros hold no SEQUENCE, so TooLarge instead of NotDer shows that the size is judged before the
  // contents.
  std::string huge(kSesMaxBytes + 1, '\0');
  SesSeal seal;
  EXPECT_EQ(ReadSesSeal(huge, seal), SesStatus::TooLarge);
}

}  // namespace
