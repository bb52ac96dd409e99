// RGB rows through the re-encoding road's compressor and back through a PNG
// unfilter: the same samples, whichever filter each row was given.
#include "convert/png_row_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/png_rows.h"

namespace {

TEST(PngRowDeflater, RgbRowsComeBackExactlyWhicheverFilterEachGot) {
  // Rows of 2103 bytes over several segments of the compressor. The top half
  // is shading with sensor noise, where Average leaves the smaller residues;
  // the bottom half stripes repeated in pairs of rows, where Up leaves zeros.
  constexpr int kWidth = 701, kHeight = 400;
  std::mt19937 random(3);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      for (int c = 0; c < 3; ++c) {
        p[c] = y < kHeight / 2 ? static_cast<std::uint8_t>((x + y) / 5 + c * 40 + random() % 9)
                               : static_cast<std::uint8_t>(((x / 7 + y / 2) % 3) * 100 + c);
      }
    }
  }
  PngRowDeflater deflater(static_cast<std::size_t>(kWidth) * 3, RowFilter::RgbUpOrAverage);
  for (int y = 0; y < kHeight; ++y) deflater.AddRow(&pixels[static_cast<std::size_t>(y) * kWidth * 3]);
  std::string zdata;
  ASSERT_TRUE(deflater.Finish(zdata));
  EXPECT_TRUE(UnfilterRgbRows(zdata, kWidth, kHeight) == pixels);

  const std::size_t stride = static_cast<std::size_t>(kWidth) * 3 + 1;
  std::vector<std::uint8_t> raw(stride * kHeight);
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(zdata.data()),
                       static_cast<uLong>(zdata.size())),
            Z_OK);
  int noisyAverage = 0, repeatedUp = 0, repeated = 0;
  for (int y = 1; y < kHeight; ++y) {
    const int filter = raw[y * stride];
    if (y < kHeight / 2) noisyAverage += filter == 3;
    if (y > kHeight / 2 && y % 2 == 1) {  // the second row of a pair
      ++repeated;
      repeatedUp += filter == 2;
    }
  }
  EXPECT_GT(noisyAverage, kHeight / 4) << "most rows of noisy shading filtered Average";
  EXPECT_EQ(repeatedUp, repeated) << "rows like the one above filtered Up";
}

}  // namespace
