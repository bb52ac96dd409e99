// The segmented compressor: one valid zlib stream whose bytes depend on the
// segment size only, never on the threads that ran it, and that loses next
// to nothing against one stream compressed in one go.
#include "convert/segmented_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/conversion_abort.h"

namespace {

// Rows of a scan as the Up filter leaves them: mostly small residues with
// noise, some runs of paper, now and then a stretch repeated from far back.
std::vector<std::uint8_t> ScanLikeBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    const unsigned kind = random() % 8;
    const std::size_t run = 16 + random() % 2000;
    for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
      if (kind == 0 && bytes.size() > 20000)
        bytes.push_back(bytes[bytes.size() - 20000]);
      else if (kind < 4)
        bytes.push_back(static_cast<std::uint8_t>(random() % 5));
      else
        bytes.push_back(static_cast<std::uint8_t>(random() % 256));
    }
  }
  return bytes;
}

std::string Compress(const std::vector<std::uint8_t>& input, unsigned threads, std::size_t segmentBytes,
                     std::size_t chunk, const DeflateTuning& tuning = DeflateTuning{}) {
  SegmentedDeflater deflater(tuning, threads, segmentBytes);
  for (std::size_t at = 0; at < input.size(); at += chunk)
    deflater.Append(input.data() + at, std::min(chunk, input.size() - at));
  std::string out;
  EXPECT_TRUE(deflater.Finish(out));
  return out;
}

// zlib's own inflate, which checks the header and the Adler-32.
bool Inflate(const std::string& zdata, std::size_t expectedSize, std::vector<std::uint8_t>& out) {
  out.assign(expectedSize + 1, 0);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(zdata.data()),
                 static_cast<uLong>(zdata.size())) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

// The stream zlib writes with the same settings in one go.
std::string OneStream(const std::vector<std::uint8_t>& input) {
  const DeflateTuning t;
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, t.level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  EXPECT_EQ(deflateTune(&stream, t.goodLength, t.maxLazy, t.niceLength, t.maxChain), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(input.size())), '\0');
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

TEST(SegmentedDeflater, SameBytesWhateverTheThreadsAndInflatesBack) {
  struct Case {
    const char* what;
    std::size_t size, segmentBytes, chunk;
  };
  constexpr std::size_t kSeg = SegmentedDeflater::kSegmentBytes;
  const Case cases[] = {
      {"nothing", 0, kSeg, 1},
      {"one byte", 1, kSeg, 1},
      {"one byte short of a segment", kSeg - 1, kSeg, 4099},
      {"exactly one segment", kSeg, kSeg, kSeg},
      {"one byte into a second segment", kSeg + 1, kSeg, 4099},
      {"many segments, rows not dividing them", 5 * kSeg + 12345, kSeg, 4963},
      // Segments shorter than the window: the dictionary spans several.
      {"segments of 1000 bytes", 100000, 1000, 333},
      {"segments of one byte", 3000, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> input = ScanLikeBytes(c.size, static_cast<unsigned>(c.size));
    const std::string alone = Compress(input, 1, c.segmentBytes, c.chunk);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Inflate(alone, input.size(), back));
    EXPECT_TRUE(back == input);
    for (unsigned threads : {2u, 3u, 8u}) {
      EXPECT_EQ(Compress(input, threads, c.segmentBytes, c.chunk), alone) << threads << " threads";
    }
    // How the input is handed over changes nothing either.
    EXPECT_EQ(Compress(input, 3, c.segmentBytes, c.size + 1), alone);
  }
}

TEST(SegmentedDeflater, OneSegmentIsZlibsOwnStreamAndManyLoseUnderAPercent) {
  const std::vector<std::uint8_t> small = ScanLikeBytes(SegmentedDeflater::kSegmentBytes, 7);
  EXPECT_EQ(Compress(small, 4, SegmentedDeflater::kSegmentBytes, 1000), OneStream(small));

  const std::vector<std::uint8_t> page = ScanLikeBytes(40 * SegmentedDeflater::kSegmentBytes, 8);
  const double segmented = static_cast<double>(Compress(page, 4, SegmentedDeflater::kSegmentBytes, 4963).size());
  const double whole = static_cast<double>(OneStream(page).size());
  EXPECT_LT(segmented, whole * 1.01);
}

TEST(SegmentedDeflater, RunsFirstIsSmallerOnNoiseAndNoLargerOnFlatRows) {
  std::mt19937 random(11);
  // Up-filtered sensor noise: small residues around zero.
  std::vector<std::uint8_t> noise(3 * SegmentedDeflater::kSegmentBytes);
  std::normal_distribution<double> sensor(0.0, 4.0);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(static_cast<int>(std::lround(sensor(random))) & 0xff);
  // A screenshot's rows: flat panels (zeros once filtered) and short strokes
  // that recur far apart.
  std::vector<std::uint8_t> screen;
  std::vector<std::uint8_t> stroke(300);
  for (std::uint8_t& b : stroke) b = static_cast<std::uint8_t>(random());
  while (screen.size() < 3 * SegmentedDeflater::kSegmentBytes) {
    screen.insert(screen.end(), 2000 + random() % 3000, 0);
    screen.insert(screen.end(), stroke.begin(), stroke.begin() + 100 + random() % 200);
  }
  DeflateTuning runsFirst;
  runsFirst.runsFirst = true;
  for (const auto* input : {&noise, &screen}) {
    SCOPED_TRACE(input == &noise ? "noise" : "screen");
    const std::string searched = Compress(*input, 3, SegmentedDeflater::kSegmentBytes, 5000);
    const std::string chosen = Compress(*input, 3, SegmentedDeflater::kSegmentBytes, 5000, runsFirst);
    EXPECT_EQ(Compress(*input, 1, SegmentedDeflater::kSegmentBytes, 5000, runsFirst), chosen);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Inflate(chosen, input->size(), back));
    EXPECT_TRUE(back == *input);
    if (input == &noise)
      EXPECT_LT(chosen.size(), searched.size());
    else
      EXPECT_LE(chosen.size(), searched.size());
  }
}

}  // namespace

namespace {

// A cancelled batch: the segments not yet compressed are not, and the stream
// fails; the next batch, the request cleared, compresses as ever.
TEST(SegmentedDeflater, ACancelFailsTheStreamUntilCleared) {
  const std::vector<std::uint8_t> input = ScanLikeBytes(3 * SegmentedDeflater::kSegmentBytes, 7);
  platform::RequestConversionAbort();
  SegmentedDeflater cancelled(DeflateTuning{}, 4);
  cancelled.Append(input.data(), input.size());
  std::string out;
  EXPECT_FALSE(cancelled.Finish(out));
  platform::ClearConversionAbort();
  SegmentedDeflater again(DeflateTuning{}, 4);
  again.Append(input.data(), input.size());
  EXPECT_TRUE(again.Finish(out));
  EXPECT_FALSE(out.empty());
}

}  // namespace
