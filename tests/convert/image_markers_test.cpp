// The JPEG marker scan and the PNG chunk walk, on bytes built in the test.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "convert/jpeg_frame.h"
#include "convert/png_image.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// Values are ints so that 0xFF and computed bytes can stand in a braced list without a narrowing
// error; each is cut to a char on appending. Zero bytes are kept, because the string grows one
// char at a time and not from a C string.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// A start-of-frame segment: FF marker, length 17, precision 8, height, width,
// component count, then three component entries.
std::string Frame(int marker, int height, int width, int components) {
  // Both sizes are big-endian, height first: 480 becomes 01 E0 and 640 becomes 02 80. Length 17
  // counts itself (2), precision (1), the sizes (4), the count (1) and three entries of 3 bytes.
  // Three entries are written whatever the count says, so the rows with 1, 2, 4 or 5 components
  // vary the count byte alone.
  return Bytes({0xFF, marker, 0x00, 0x11, 0x08, height >> 8, height & 0xFF, width >> 8, width & 0xFF,
                components, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
}

const std::string kSoi = Bytes({0xFF, 0xD8});
const std::string kApp0 = Bytes({0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0});
const std::string kAdobe = Bytes({0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2});
// A start-of-scan segment of length 8, then the end-of-image marker. Its 12 bytes also keep the
// frame well clear of the end of the data, so a row fails for its own reason and not for want of
// bytes.
const std::string kTail = Bytes({0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0xFF, 0xD9});

// Rows give height before width to Frame, but expect width before height, so swapped fields show
// up wherever the two differ. The rejected rows mostly still hold a well-formed frame further on:
// the scan has to give up at the bad spot and not search ahead for the next FF C0. In the FF FF
// row the following 00 00 is taken as length 0, which is below the minimum of 2.
TEST(JpegMarkers, FindsTheFrame) {
  const struct {
    const char* what;
    std::string data;
    bool ok;
    int width, height, components;
    bool adobe;
  } cases[] = {
      {"baseline", kSoi + kApp0 + Frame(0xC0, 480, 640, 3) + kTail, true, 640, 480, 3, false},
      {"progressive", kSoi + kApp0 + Frame(0xC2, 48, 64, 1) + kTail, true, 64, 48, 1, false},
      {"Adobe APP14 before a CMYK frame", kSoi + kAdobe + Frame(0xC0, 2, 3, 4) + kTail, true, 3, 2, 4, true},
      {"Adobe tag must be exact", kSoi + Bytes({0xFF, 0xEE, 0x00, 0x07, 'A', 'd', 'o', 'b', 'x'}) +
           Frame(0xC0, 2, 3, 4) + kTail, true, 3, 2, 4, false},
      {"stray bytes and restart markers are stepped over",
       kSoi + Bytes({0x00, 0x12, 0xFF, 0xD0, 0xFF, 0x01}) + Frame(0xC1, 5, 6, 3) + kTail, true, 6, 5, 3, false},
      {"C4 (Huffman tables) is no frame",
       kSoi + Bytes({0xFF, 0xC4, 0x00, 0x04, 0xC0, 0x00}) + Frame(0xC0, 7, 8, 3) + kTail, true, 8, 7, 3, false},
      {"two components pass the count check", kSoi + Frame(0xC0, 4, 4, 2) + kTail, true, 4, 4, 2, false},
      {"end of image before the frame", kSoi + kApp0 + Bytes({0xFF, 0xD9}) + Frame(0xC0, 4, 4, 3) + kTail,
       false, 0, 0, 0, false},
      {"segment length below 2", kSoi + Bytes({0xFF, 0xE1, 0x00, 0x01}) + Frame(0xC0, 4, 4, 3) + kTail,
       false, 0, 0, 0, false},
      {"FF FF is read as a segment with a length", kSoi + Bytes({0xFF, 0xFF, 0x00, 0x00}) +
           Frame(0xC0, 4, 4, 3) + kTail, false, 0, 0, 0, false},
      {"zero width", kSoi + Frame(0xC0, 4, 0, 3) + kTail, false, 0, 0, 0, false},
      {"zero height", kSoi + Frame(0xC0, 0, 4, 3) + kTail, false, 0, 0, 0, false},
      {"five components", kSoi + Frame(0xC0, 4, 4, 5) + kTail, false, 0, 0, 0, false},
      {"no start of image", Bytes({0xFF, 0xD9}) + Frame(0xC0, 4, 4, 3) + kTail, false, 0, 0, 0, false},
      {"too short", Bytes({0xFF, 0xD8, 0xFF}), false, 0, 0, 0, false},
      {"a segment running past the end", kSoi + Bytes({0xFF, 0xE1, 0x40, 0x00}) + Frame(0xC0, 4, 4, 3),
       false, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    JpegFrameInfo frame;
    ASSERT_EQ(ScanJpegFrame(c.data, frame), c.ok) << c.what;
    // A refused scan promises nothing about the contents of the frame, so only its return value is
    // checked.
    if (!c.ok) continue;
    EXPECT_EQ(frame.width, c.width) << c.what;
    EXPECT_EQ(frame.height, c.height) << c.what;
    EXPECT_EQ(frame.components, c.components) << c.what;
    EXPECT_EQ(frame.adobeMarker, c.adobe) << c.what;
  }
}

TEST(JpegMarkers, NeedsTenBytesFromTheFramePosition) {
  // The frame header is complete up to its component count, but the walk stops
  // while fewer than ten bytes remain at the position.
  const std::string exact = kSoi + Bytes({0xFF, 0xC0, 0x00, 0x11, 0x08, 0, 4, 0, 4, 3});
  // The string is 12 bytes: the start marker, then exactly ten from the frame position at 2. The
  // segment claims length 17 though only 8 of those bytes are there, so a frame that runs past the
  // end is still accepted. One byte less leaves nine, and the scan fails.
  JpegFrameInfo frame;
  EXPECT_TRUE(ScanJpegFrame(exact, frame));
  EXPECT_FALSE(ScanJpegFrame(exact.substr(0, exact.size() - 1), frame));
}

// Most significant byte first, as PNG stores its integers: 300 becomes 00 00 01 2C. Shifts bind
// tighter than the mask, so each byte is moved down first and masked after.
std::string Be32(std::uint32_t v) { return Bytes({int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)}); }

// The length field counts the data alone, while the checksum covers type and data but not the
// length. An empty chunk is therefore 12 bytes: length 0, type and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  const std::string covered = type + data;
  // zlib returns the checksum in a type that is wider than 32 bits on some platforms, so it is cut
  // to the four bytes a chunk stores.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(covered.data()), static_cast<uInt>(covered.size())));
  return Be32(static_cast<std::uint32_t>(data.size())) + covered + Be32(crc);
}

// The 13 data bytes make a chunk of 25, so signature and header together take 33 bytes; the last
// row of the table below cuts them to 32. Colour types are 0 grey, 2 RGB, 3 palette, 4 grey with
// alpha and 6 RGB with alpha.
std::string Ihdr(std::uint32_t w, std::uint32_t h, int depth, int colour, int interlace) {
  return Chunk("IHDR", Be32(w) + Be32(h) + Bytes({depth, colour, 0, 0, interlace}));
}

const std::string kSig("\x89PNG\r\n\x1A\n", 8);

// Two answers are tested apart: whether the file can be read at all, and whether its compressed
// rows may go into a PDF untouched. A missing IEND, a bad CRC, alpha, tRNS, interlacing or an
// illegal depth leaves the first true and makes the second false.
TEST(PngChunks, JoinsIdatAndTellsWhatPassesThrough) {
  const std::string iend = Chunk("IEND", "");
  const std::string plte = Chunk("PLTE", std::string(12, '\x40'));
  std::string damaged = kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("IDAT", "abc") + iend;
  // Four past the type is the first data byte: 'a' (0x61) becomes '`' (0x60), hence the expected
  // "`bc". The altered data is still returned.
  damaged[damaged.find("IDAT") + 4] ^= 1;  // the CRC no longer matches
  // The row without IHDR carries 30 data bytes so that it is longer than 33 and cannot fail on
  // size alone. The length 0xFFFFFFF0 would wrap round to a small offset if added to the position
  // in 32 bits, so that row holds the bounds check to arithmetic that cannot wrap.
  const struct {
    const char* what;
    std::string png;
    bool ok;
    std::string idat;
    bool passes;
  } cases[] = {
      {"IDATs joined in order, others skipped",
       kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("pHYs", "123456789") + Chunk("IDAT", "abc") +
           Chunk("IDAT", "") + Chunk("IDAT", "de") + iend, true, "abcde", true},
      {"nothing after IEND is read", kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("IDAT", "abc") + iend +
           Chunk("IDAT", "zz") + std::string(64, '\0'), true, "abc", true},
      {"a missing IEND: read, but not whole", kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("IDAT", "xy"), true, "xy",
       false},
      {"a damaged chunk: read, but not whole", damaged, true, "`bc", false},
      {"a later IHDR wins", kSig + Ihdr(1, 1, 8, 6, 0) + Chunk("IDAT", "q") + Ihdr(300, 200, 8, 2, 0) + iend,
       true, "q", true},
      {"a short IHDR is skipped", kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("IHDR", "short") +
           Chunk("IDAT", "a") + iend, true, "a", true},
      {"16-bit RGB", kSig + Ihdr(300, 200, 16, 2, 0) + Chunk("IDAT", "a") + iend, true, "a", true},
      {"4-bit grey", kSig + Ihdr(300, 200, 4, 0, 0) + Chunk("IDAT", "a") + iend, true, "a", true},
      {"4-bit RGB does not exist", kSig + Ihdr(300, 200, 4, 2, 0) + Chunk("IDAT", "a") + iend, true, "a", false},
      {"2-bit palette", kSig + Ihdr(300, 200, 2, 3, 0) + plte + Chunk("IDAT", "a") + iend, true, "a", true},
      {"a palette without PLTE", kSig + Ihdr(300, 200, 8, 3, 0) + Chunk("IDAT", "a") + iend, true, "a", false},
      {"tRNS: to be flattened", kSig + Ihdr(300, 200, 8, 3, 0) + plte + Chunk("tRNS", "\x01") +
           Chunk("IDAT", "a") + iend, true, "a", false},
      {"with alpha", kSig + Ihdr(300, 200, 8, 6, 0) + Chunk("IDAT", "a") + iend, true, "a", false},
      {"grey with alpha", kSig + Ihdr(300, 200, 8, 4, 0) + Chunk("IDAT", "a") + iend, true, "a", false},
      {"interlaced", kSig + Ihdr(300, 200, 8, 2, 1) + Chunk("IDAT", "a") + iend, true, "a", false},
      {"no IDAT", kSig + Ihdr(300, 200, 8, 2, 0) + Chunk("tEXt", "hello") + iend, false, "", false},
      {"no IHDR", kSig + Chunk("IDAT", std::string(30, 'a')) + iend, false, "", false},
      {"chunk data past the end", kSig + Ihdr(300, 200, 8, 2, 0) + Be32(100) + "IDATabc", false, "", false},
      {"length larger than the buffer", kSig + Ihdr(300, 200, 8, 2, 0) + Be32(0xFFFFFFF0) + "IDATabc" +
           std::string(20, 'x'), false, "", false},
      {"bad signature", std::string("\x89PNG\r\n\x1A\r", 8) + Ihdr(300, 200, 8, 2, 0) + Chunk("IDAT", "a") +
           iend, false, "", false},
      {"shorter than signature and IHDR", (kSig + Ihdr(300, 200, 8, 2, 0)).substr(0, 32), false, "", false},
  };
  for (const auto& c : cases) {
    PngImage png;
    ASSERT_EQ(ReadPngImage(c.png, png), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(png.idat, c.idat) << c.what;
    // Every readable row must end up at 300 x 200. This is what proves the later IHDR replaced the
    // 1 x 1 one, and that the short IHDR changed nothing.
    EXPECT_EQ(png.width, 300u) << c.what;
    EXPECT_EQ(png.height, 200u) << c.what;
    EXPECT_EQ(PngPassesThrough(png), c.passes) << c.what;
  }
}

}  // namespace

namespace {

std::string ReadImageFixture(const char16_t* name) {
  std::string data;
  platform::ReadWholeFile(TestDataPath(std::u16string(u"images/") + name), data);
  return data;
}

TEST(JpegMarkers, EveryPrefixOfARealFile) {
  const struct {
    const char16_t* name;
    int components;
    const char16_t* profile;  // the ICC profile its APP2 chunks hold, or null
  } files[] = {{u"grey_96.jpg", 1, nullptr}, {u"icc_rgb.jpg", 3, u"icc_rgb.icc"}};
  for (const auto& f : files) {
    // The component count tells the two files apart in a failure message: 1 is the grey one, 3 the
    // one with a profile.
    SCOPED_TRACE(testing::Message() << f.components << " components");
    const std::string jpeg = ReadImageFixture(f.name);
    const std::string profile = f.profile ? ReadImageFixture(f.profile) : std::string();
    // The first FF C0 in the file is taken as the frame, so a fixture must not hold that pair
    // earlier, for instance inside its profile.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    for (std::size_t n = 0; n <= jpeg.size(); ++n) {
      JpegFrameInfo info;
      const bool ok = ScanJpegFrame(std::string_view(jpeg).substr(0, n), info);
      // Ten bytes are marker 2, length 2, precision 1, height 2, width 2 and count 1. With the
      // frame at 200, prefixes up to 209 bytes must fail and all from 210 on succeed.
      ASSERT_EQ(ok, n >= frame + 10) << n;
      if (ok) {
        ASSERT_TRUE(info.width == 64 && info.height == 48 && info.components == f.components) << n;
        // The profile's chunks lie before the frame, so even the shortest accepted prefix has to
        // give the whole profile. A file without one is expected to give an empty string.
        ASSERT_EQ(info.iccProfile, profile) << n;
      }
    }
  }
}

TEST(PngChunks, EveryPrefixOfARealFile) {
  const std::string png = ReadImageFixture(u"plain.png");
  // Stepping back four bytes from the type reaches the chunk's length field, where the chunk
  // begins.
  const std::size_t idat = png.find("IDAT") - 4;
  // Byte 25 is the colour type: 8 for the signature, 8 for the chunk's length and type, then width
  // 4, height 4 and depth 1.
  ASSERT_EQ(png[25], 2) << "a truecolour fixture";
  std::size_t length = 0;
  // The cast to unsigned char keeps bytes above 0x7F from being sign-extended and setting all the
  // higher bits.
  for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(png[idat + static_cast<std::size_t>(i)]);
  // The four CRC bytes are left out on purpose: a prefix that ends right after the data already
  // reads, though it is not intact. The fixture must have a single IDAT chunk, or longer prefixes
  // would yield more data than this one range.
  const std::size_t dataEnd = idat + 8 + length;
  for (std::size_t n = 0; n <= png.size(); ++n) {
    PngImage image;
    const bool ok = ReadPngImage(std::string_view(png).substr(0, n), image);
    ASSERT_EQ(ok, n >= dataEnd) << n;
    if (ok) {
      ASSERT_EQ(image.idat, png.substr(idat + 8, dataEnd - idat - 8));
      ASSERT_EQ(image.intact, n == png.size()) << n;
      ASSERT_TRUE(image.iccProfile.empty());
    }
  }
  // The profile chunk comes before the image data: whatever prefix reads as
  // an image holds all of it.
  const std::string withProfile = ReadImageFixture(u"icc_grey.png");
  const std::string profile = ReadImageFixture(u"icc_grey.icc");
  bool whole = false;
  for (std::size_t n = 0; n <= withProfile.size(); ++n) {
    PngImage image;
    if (!ReadPngImage(std::string_view(withProfile).substr(0, n), image)) continue;
    ASSERT_EQ(image.iccProfile, profile) << n;
    // Overwritten for each prefix that reads, so after the loop it holds the answer for the
    // longest one.
    whole = image.intact;
  }
  EXPECT_TRUE(whole);
}

}  // namespace
