// The JPEG marker walk under both rule sets: which markers it hands on, where
// it steps over bytes, and where it stops.
#include "base/jpeg_markers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Takes ints so that values above 0x7F can be listed in braces without a narrowing error; each is
// cut to one byte.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Copy of what the visitor was given, with a defaulted comparison so that whole walks can be
// compared as vectors. The offset is that of the marker's FF byte.
struct Seen {
  std::uint32_t code;
  std::size_t offset;
  std::uint32_t length;
  bool operator==(const Seen&) const = default;
};

// Collects the visited markers in order. A marker is recorded before the stop test, so the one
// that ends the walk is still in the result. The default stopAt of 0x100 is above any one-byte
// code and therefore never stops it.
std::vector<Seen> Walk(const std::string& data, JpegWalkRules rules, std::uint32_t stopAt = 0x100) {
  std::vector<Seen> seen;
  WalkJpegMarkers(data, rules, [&](const JpegMarker& m) {
    seen.push_back({m.code, m.offset, m.length});
    return m.code != stopAt;
  });
  return seen;
}

// The number is the window, the bytes that must remain from a marker's FF onwards for it to be
// looked at. The flag turns on the treatment of FF FF as fill and FF 00 as stuffing.
constexpr JpegWalkRules kFrameRules{10, false};
constexpr JpegWalkRules kLibjpegRules{4, true};

TEST(JpegMarkerWalk, Table) {
  // SOI, a stray byte, RST0, TEM, an APP1 of length 4, then DQT: what every
  // rule set walks alike.
  const std::string common = Bytes({0xFF, 0xD8, 0x12, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xE1, 0x00, 0x04, 0xAA,
                                    0xBB, 0xFF, 0xDB, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // A fill byte and a stuffed zero before the APP1.
  const std::string stuffed = Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0x00, 0xFF, 0xE2, 0x00,
                                     0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The next position is offset + 2 + length, since the length counts its own two bytes: APP1 at 7
  // with length 4 leads to DQT at 13. In the stuffed data the frame rules take FF FF at 2 as a
  // marker and read E1 00 as its length, which jumps far past the end, so one entry is all they
  // see.
  const struct {
    const char* what;
    std::string data;
    JpegWalkRules rules;
    std::vector<Seen> expected;
  } cases[] = {
      {"stray bytes, RST and TEM stepped over; segments followed", common, kLibjpegRules,
       {{0xE1, 7, 4}, {0xDB, 13, 2}}},
      {"the same under the frame rules", common, kFrameRules, {{0xE1, 7, 4}, {0xDB, 13, 2}}},
      {"libjpeg rules: FF FF is a fill byte, FF 00 a stuffed zero", stuffed, kLibjpegRules,
       {{0xE1, 3, 2}, {0xE2, 9, 2}}},
      {"frame rules: FF FF and FF 00 are segments", stuffed, kFrameRules, {{0xFF, 2, 0xE100}}},
      {"a length below 2 ends the walk after the visit",
       Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xE2, 0x00, 0x02, 0, 0}), kLibjpegRules, {{0xE1, 2, 1}}},
      {"fewer than `window` bytes left: the marker is not looked at",
       Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xE2, 0x00}), kLibjpegRules, {{0xE1, 2, 2}}},
      {"exactly `window` bytes left: looked at",
       Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xE2, 0x00, 0x02}), kLibjpegRules,
       {{0xE1, 2, 2}, {0xE2, 6, 2}}},
      {"the start-of-image marker is not checked", Bytes({0, 0, 0xFF, 0xE1, 0x00, 0x02}), kLibjpegRules,
       {{0xE1, 2, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.data, c.rules), c.expected) << c.what;

  // The visitor ends the walk.
  EXPECT_EQ(Walk(common, kLibjpegRules, 0xE1), (std::vector<Seen>{{0xE1, 7, 4}}));
}

// C4, C8 and CC lie inside the range but are DHT, JPG and DAC, which start no frame.
TEST(JpegMarkerWalk, StartOfFrameCodes) {
  for (std::uint32_t code = 0xC0; code <= 0xCF; ++code)
    EXPECT_EQ(IsJpegStartOfFrame(code), code != 0xC4 && code != 0xC8 && code != 0xCC) << code;
  // The codes just outside either end of the range.
  EXPECT_FALSE(IsJpegStartOfFrame(0xBF));
  EXPECT_FALSE(IsJpegStartOfFrame(0xD0));
}

}  // namespace
