#include "convert/segmented_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/conversion_abort.h"


namespace {

// The farthest back a deflate match reaches.
constexpr std::size_t kWindowBytes = 32768;
// Segments compressed or waiting, a thread: enough to keep every thread
// fed while the caller produces rows, few enough to bound the memory.
constexpr std::size_t kInFlightPerThread = 2;
constexpr std::size_t kAlwaysSearchBelow = 64 << 10;

// The two bytes zlib itself writes first for a 32 KiB window at `level`.
void AppendZlibHeader(int level, std::string& out) {
  const unsigned levelFlag = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlag << 6);
  header += 31 - header % 31;
  out.push_back(static_cast<char>(header >> 8));
  out.push_back(static_cast<char>(header & 0xff));
}

}  // namespace

struct SegmentedDeflater::Segment {
  std::vector<std::uint8_t> window;  // the input just before this segment
  std::vector<std::uint8_t> input;   // handed back for reuse once collected
  std::size_t inputBytes = 0;
  bool last = false;
  std::string output;
  std::uint32_t adler = 0;
  bool ok = false;
};

namespace {

// A raw deflate stream, reset for each segment it compresses.
class RawDeflate {
 public:
  RawDeflate(int level, int strategy) {
    ready_ = deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, strategy) == Z_OK;
  }
  ~RawDeflate() {
    if (ready_) deflateEnd(&stream_);
  }
  RawDeflate(const RawDeflate&) = delete;
  RawDeflate& operator=(const RawDeflate&) = delete;

  // `tuning` null: the level's own match limits.
  bool Compress(const std::vector<std::uint8_t>& window, const std::vector<std::uint8_t>& input, bool last,
                const DeflateTuning* tuning, std::string& out) {
    // A reset puts the level's own match limits back: tune after it.
    if (!ready_ || deflateReset(&stream_) != Z_OK) return false;
    if (tuning && deflateTune(&stream_, tuning->goodLength, tuning->maxLazy, tuning->niceLength,
                              tuning->maxChain) != Z_OK)
      return false;
    if (!window.empty() &&
        deflateSetDictionary(&stream_, window.data(), static_cast<uInt>(window.size())) != Z_OK)
      return false;
    // Not the last: end on a byte boundary with an empty stored block, which
    // leaves the stream open for the next segment's blocks.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    Reserve(deflateBound(&stream_, static_cast<uLong>(input.size())) + 64, 0);
    stream_.next_in = const_cast<Bytef*>(input.data());
    stream_.avail_in = static_cast<uInt>(input.size());
    for (;;) {
      const std::size_t at = stream_.total_out;
      if (capacity_ - at < 64) Reserve(capacity_ * 2, at);
      stream_.next_out = scratch_.get() + at;
      stream_.avail_out = static_cast<uInt>(capacity_ - at);
      const int rc = deflate(&stream_, flush);
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
      if (flush == Z_SYNC_FLUSH && stream_.avail_out > 0 && stream_.avail_in == 0) break;
    }
    out.assign(reinterpret_cast<const char*>(scratch_.get()), stream_.total_out);
    return true;
  }

 private:
  // The output buffer, kept from segment to segment and never cleared: a
  // fresh zeroed one each segment cost more in page faults than zlib saved.
  void Reserve(std::size_t capacity, std::size_t keep) {
    if (capacity <= capacity_) return;
    std::unique_ptr<Bytef[]> bigger(new Bytef[capacity]);
    if (keep) std::memcpy(bigger.get(), scratch_.get(), keep);
    scratch_ = std::move(bigger);
    capacity_ = capacity;
  }

  z_stream stream_{};
  bool ready_ = false;
  std::unique_ptr<Bytef[]> scratch_;
  std::size_t capacity_ = 0;
};

}  // namespace

// What one segment at a time compresses with: a stream searching for matches and, when
// the tuning asks for runs first, one looking for runs only.
class SegmentedDeflater::Compressor {
 public:
  explicit Compressor(const DeflateTuning& tuning)
      : tuning_(tuning),
        matches_(tuning.level, Z_DEFAULT_STRATEGY),
        runs_(tuning.runsFirst ? std::make_unique<RawDeflate>(tuning.level, Z_RLE) : nullptr) {}

  void Run(Segment& segment) {
    segment.adler = static_cast<std::uint32_t>(
        adler32_z(adler32_z(0, nullptr, 0), segment.input.data(), segment.input.size()));
    bool ok = true;
    bool searchMatches = true;
    if (runs_) {
      ok = runs_->Compress(segment.window, segment.input, segment.last, nullptr, segment.output);
      // A short segment (the end of an image) costs little to do twice.
      searchMatches = ok && (segment.output.size() < segment.input.size() / 4 ||
                             segment.input.size() < kAlwaysSearchBelow);
    }
    if (ok && searchMatches) {
      std::string searched;
      ok = matches_.Compress(segment.window, segment.input, segment.last, &tuning_, searched);
      if (ok && (!runs_ || searched.size() < segment.output.size())) segment.output = std::move(searched);
    }
    segment.ok = ok;
    std::vector<std::uint8_t>().swap(segment.window);
  }

 private:
  DeflateTuning tuning_;
  RawDeflate matches_;
  std::unique_ptr<RawDeflate> runs_;
};

namespace {

std::size_t ThreadsFor(unsigned maxThreads, const Executor& executor) {
  return maxThreads == 0 ? executor.size() : maxThreads;
}

}  // namespace

SegmentedDeflater::SegmentedDeflater(const DeflateTuning& tuning, unsigned maxThreads, std::size_t segmentBytes,
                                     Executor& executor)
    : tuning_(tuning),
      segmentBytes_(std::max<std::size_t>(segmentBytes, 1)),
      mostInFlight_(kInFlightPerThread * ThreadsFor(maxThreads, executor)),
      runHere_(ThreadsFor(maxThreads, executor) <= 1),
      segments_(ThreadsFor(maxThreads, executor), executor) {
  AppendZlibHeader(tuning.level, out_);
  filling_.reserve(segmentBytes_);
}

SegmentedDeflater::~SegmentedDeflater() = default;

void SegmentedDeflater::Append(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // A full segment goes only once more input follows it, so that the
    // last segment is never empty.
    if (filling_.size() == segmentBytes_) Submit(false);
    const std::size_t take = std::min(size, segmentBytes_ - filling_.size());
    filling_.insert(filling_.end(), data, data + take);
    data += take;
    size -= take;
  }
}

void SegmentedDeflater::Submit(bool last) {
  auto segment = std::make_shared<Segment>();
  segment->window = window_;
  segment->inputBytes = filling_.size();
  segment->last = last;
  if (filling_.size() >= kWindowBytes) {
    window_.assign(filling_.end() - kWindowBytes, filling_.end());
  } else {
    window_.insert(window_.end(), filling_.begin(), filling_.end());
    if (window_.size() > kWindowBytes) window_.erase(window_.begin(), window_.end() - kWindowBytes);
  }
  segment->input = std::move(filling_);
  filling_ = {};
  if (!last) {
    if (!spareInputs_.empty()) {
      filling_ = std::move(spareInputs_.back());
      spareInputs_.pop_back();
    }
    filling_.reserve(segmentBytes_);
  }
  if (last || runHere_) {
    Compress(*segment);
    segments_.Add(std::move(segment));
  } else {
    segments_.Run([this, segment] {
      Compress(*segment);
      return segment;
    });
  }
  // Hand on what is done, and hold the caller back while too much waits.
  CollectInOrder(mostInFlight_);
}

void SegmentedDeflater::Compress(Segment& segment) {
  if (platform::ConversionAbortRequested()) {
    segment.ok = false;  // the batch is cancelled: the stream fails, nothing more is compressed
    return;
  }
  std::unique_ptr<Compressor> compressor;
  {
    std::lock_guard<std::mutex> lock(compressorsMutex_);
    if (!idleCompressors_.empty()) {
      compressor = std::move(idleCompressors_.back());
      idleCompressors_.pop_back();
    }
  }
  if (!compressor) compressor = std::make_unique<Compressor>(tuning_);
  compressor->Run(segment);
  std::lock_guard<std::mutex> lock(compressorsMutex_);
  idleCompressors_.push_back(std::move(compressor));
}

void SegmentedDeflater::CollectInOrder(std::size_t mostWaiting) {
  while (segments_.pending() > 0 && (segments_.NextReady() || segments_.pending() > mostWaiting)) {
    const std::shared_ptr<Segment> head = segments_.TakeNext();
    Collect(*head);
  }
}

void SegmentedDeflater::Collect(Segment& segment) {
  if (!segment.ok) ok_ = false;
  if (ok_) {
    out_ += segment.output;
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, segment.adler, static_cast<z_off_t>(segment.inputBytes)));
  }
  segment.input.clear();
  if (spareInputs_.size() < mostInFlight_ + 1) spareInputs_.push_back(std::move(segment.input));
}

bool SegmentedDeflater::Finish(std::string& out) {
  if (finished_) return false;
  finished_ = true;
  // The last segment is compressed on this thread, then everything is
  // collected in order.
  Submit(true);
  CollectInOrder(0);
  if (!ok_) return false;
  for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<char>((adler_ >> shift) & 0xff));
  out = std::move(out_);
  out_.clear();
  return true;
}
