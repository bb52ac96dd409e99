#include "convert/area_resampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/resample_target.h"

namespace {

std::vector<std::uint8_t> Resample(const std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t h,
                                   std::uint32_t outW, std::uint32_t outH) {
  AreaResampler r(w, h, outW, outH);
  for (std::uint32_t y = 0; y < h; ++y) r.AddRow(rgb.data() + static_cast<std::size_t>(y) * w * 3);
  return r.result();
}

TEST(AreaResampler, AveragesAreasInLinearLight) {
  // Black and white pixels in a checkerboard: the mean light is half, which
  // sRGB writes as 188, not the 128 of averaging the stored values.
  std::vector<std::uint8_t> checker;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) checker.push_back((x + y) % 2 ? 255 : 0);
  EXPECT_EQ(Resample(checker, 4, 4, 2, 2), std::vector<std::uint8_t>(12, 188));
  EXPECT_EQ(Resample(checker, 4, 4, 1, 1), std::vector<std::uint8_t>(3, 188));

  // A flat colour stays that colour at any ratio, the uneven ones included.
  const std::vector<std::uint8_t> flat = [] {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < 7 * 5; ++i) v.insert(v.end(), {200, 30, 90});
    return v;
  }();
  for (auto [w, h] : {std::pair{3u, 2u}, std::pair{6u, 4u}, std::pair{1u, 1u}, std::pair{7u, 5u}}) {
    const std::vector<std::uint8_t> out = Resample(flat, 7, 5, w, h);
    ASSERT_EQ(out.size(), std::size_t{w} * h * 3);
    for (std::size_t i = 0; i < out.size(); i += 3) {
      EXPECT_EQ(out[i], 200) << w << "x" << h;
      EXPECT_EQ(out[i + 1], 30) << w << "x" << h;
      EXPECT_EQ(out[i + 2], 90) << w << "x" << h;
    }
  }

  // Three columns into two: the middle one is split between them, by area.
  // Columns white, black, black: left = (1 + 0.5 * 0) / 1.5 of white's light.
  std::vector<std::uint8_t> bands;
  for (int x = 0; x < 3; ++x) bands.insert(bands.end(), 3, x == 0 ? 255 : 0);
  const std::vector<std::uint8_t> two = Resample(bands, 3, 1, 2, 1);
  EXPECT_EQ(two[0], 213) << "two thirds of the light";
  EXPECT_EQ(two[3], 0);
}

TEST(ResampleTarget, OnlyImagesAboveTheResolutionAreMadeSmaller) {
  const PageRect a4Width{0, 0, 595.2756, 446.4567};  // 8.27 in across
  const struct {
    const char* what;
    std::uint32_t w, h;
    PageRect drawn;
    ImageSizeChoice size;
    ResampleTarget expected;
  } cases[] = {
      {"a phone photo across A4 under 标准", 4032, 3024, a4Width, ImageSizeChoice::Standard, {1654, 1240, 85}},
      {"the same under 小", 4032, 3024, a4Width, ImageSizeChoice::Small, {1240, 930, 70}},
      {"原图 never", 4032, 3024, a4Width, ImageSizeChoice::Original, {}},
      {"an image below 200 dpi stays", 1600, 1200, a4Width, ImageSizeChoice::Standard, {}},
      {"exactly at the target stays", 1654, 1240, {0, 0, 595.44, 446.4}, ImageSizeChoice::Standard, {}},
      {"at its own size: a 300 dpi scan", 2480, 3508, {0, 0, 595.2, 841.92}, ImageSizeChoice::Small, {1240, 1754, 70}},
      {"a sliver keeps one pixel", 4000, 2, {0, 0, 72, 0.036}, ImageSizeChoice::Small, {150, 1, 70}},
  };
  for (const auto& c : cases) {
    const ResampleTarget t = ResampleTargetFor(c.w, c.h, c.drawn, c.size);
    EXPECT_EQ(t.width, c.expected.width) << c.what;
    EXPECT_EQ(t.height, c.expected.height) << c.what;
    EXPECT_EQ(t.jpegQuality, c.expected.jpegQuality) << c.what;
  }
}

}  // namespace
