// One zlib stream compressed on several threads at once. The input is cut
// into segments of a fixed size; each is deflated on its own, primed with the
// last 32 KiB of the segment before it as dictionary and ended on a byte
// boundary with an empty stored block, and the pieces are joined under one
// zlib header and one Adler-32. The cuts depend only on the segment size,
// never on the number of threads or on which thread ran what, so the bytes
// out are the same on every machine (given the same zlib).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/executor.h"

// zlib's level and the four match-search limits deflateTune takes.
struct DeflateTuning {
  int level = 6;
  int goodLength = 8, maxLazy = 16, niceLength = 258, maxChain = 32;
  // Each segment is first compressed with runs only (zlib's Z_RLE), which on
  // noisy samples is both smaller and several times faster than a search for
  // matches; a segment that shrinks to under a quarter that way, where long
  // matches may pay, or a short one is compressed with the full search as
  // well, and the smaller of the two kept.
  bool runsFirst = false;
};

class SegmentedDeflater {
 public:
  // Big enough that the cuts cost a few bytes in a hundred thousand, small
  // enough that a page of a scan keeps several cores busy.
  static constexpr std::size_t kSegmentBytes = std::size_t{256} << 10;

  // At most `maxThreads` segments (0: the pool's size) compressed at once on
  // `executor`; 1 compresses every segment on the calling thread, as does a
  // stream within one segment.
  explicit SegmentedDeflater(const DeflateTuning& tuning, unsigned maxThreads = 0,
                             std::size_t segmentBytes = kSegmentBytes, Executor& executor = Executor::Process());
  ~SegmentedDeflater();
  SegmentedDeflater(const SegmentedDeflater&) = delete;
  SegmentedDeflater& operator=(const SegmentedDeflater&) = delete;

  void Append(const std::uint8_t* data, std::size_t size);
  // Ends the stream; false when zlib failed at any point. `out` gets the
  // zlib data. The deflater takes no more input after it.
  bool Finish(std::string& out);

 private:
  struct Segment;
  class Compressor;

  void Submit(bool last);
  void Compress(Segment& segment);
  // Collects finished segments from the front, waiting for the front one
  // while more than `mostWaiting` are outstanding.
  void CollectInOrder(std::size_t mostWaiting);
  void Collect(Segment& segment);

  DeflateTuning tuning_;
  std::size_t segmentBytes_;
  std::size_t mostInFlight_;  // segments handed over and not yet collected
  bool runHere_;              // every segment on the calling thread
  std::vector<std::uint8_t> filling_;  // the segment being filled
  std::vector<std::uint8_t> window_;   // the tail of the segment before it
  std::string out_;
  std::uint32_t adler_ = 1;  // Adler-32 of the input collected so far
  bool ok_ = true;
  bool finished_ = false;
  // Input buffers of collected segments: a fresh one each segment cost page
  // faults on every byte.
  std::vector<std::vector<std::uint8_t>> spareInputs_;
  // The compressors no segment is using; a segment takes one and gives it
  // back, so there are never more than segments compressed at once.
  std::mutex compressorsMutex_;
  std::vector<std::unique_ptr<Compressor>> idleCompressors_;
  InOrder<std::shared_ptr<Segment>> segments_;  // gone first: its tasks use the rest
};
