// Images on the pool that each deflate their pixels on the same pool: the
// segments run on the threads the pool holds (or on the image's own, while
// it waits for them), never on more, and every stream comes out as it does
// on one thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/executor.h"
#include "convert/segmented_deflater.h"

namespace {

constexpr std::size_t kSegment = 16 << 10;

// Eight segments of bytes that compress somewhat, different for each seed.
std::vector<std::uint8_t> EightSegments(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(8 * kSegment);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = i >= 3000 && random() % 3 == 0 ? bytes[i - 3000] : static_cast<std::uint8_t>(random() % 16);
  return bytes;
}

std::string Deflate(const std::vector<std::uint8_t>& input, unsigned threads, Executor& pool) {
  SegmentedDeflater deflater(DeflateTuning{}, threads, kSegment, pool);
  for (std::size_t at = 0; at < input.size(); at += 1000)
    deflater.Append(input.data() + at, std::min<std::size_t>(1000, input.size() - at));
  std::string out;
  EXPECT_TRUE(deflater.Finish(out));
  return out;
}

TEST(NestedDeflate, EightImagesOfEightSegmentsNeverRunMoreThreadsThanThePool) {
  for (const std::size_t poolThreads : {1u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << poolThreads << " threads");
    Executor pool(poolThreads);
    std::vector<std::vector<std::uint8_t>> inputs;
    std::vector<std::string> expected;
    for (unsigned i = 0; i < 8; ++i) {
      inputs.push_back(EightSegments(i));
      expected.push_back(Deflate(inputs.back(), 1, pool));  // every segment on this thread
    }

    // The images all start before any deflates, so the pool is full when
    // the segments come: as many images as threads, the rest queued.
    std::atomic<std::size_t> started{0};
    std::atomic<bool> guardRanOut{false};
    std::mutex mutex;
    std::set<std::thread::id> imageThreads;
    std::vector<std::string> streams;
    {
      InOrder<std::string> images(8, pool);
      for (unsigned i = 0; i < 8; ++i) {
        images.Run([&, i] {
          {
            std::lock_guard<std::mutex> lock(mutex);
            imageThreads.insert(std::this_thread::get_id());
          }
          ++started;
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (started.load() < poolThreads) {
            if (std::chrono::steady_clock::now() > deadline) {
              guardRanOut = true;
              break;
            }
            std::this_thread::yield();
          }
          return Deflate(inputs[i], 8, pool);
        });
      }
      while (images.pending() > 0) streams.push_back(images.TakeNext());
    }
    EXPECT_FALSE(guardRanOut);
    EXPECT_EQ(streams, expected);
    EXPECT_LE(imageThreads.size(), poolThreads);
    EXPECT_LE(pool.threadsMade(), poolThreads);
    // Reached, because the images waited for each other; never passed.
    EXPECT_EQ(pool.mostBusy(), poolThreads);
  }
}

}  // namespace
