#include "convert/jpeg_frame.h"

#include <string_view>
#include <vector>

#include "base/jpeg_markers.h"
#include "convert/icc_profile.h"

namespace {

// APP2 segments tagged "ICC_PROFILE\0", then a chunk's sequence number
// (from 1) and the count of chunks, then the chunk.
constexpr std::string_view kIccTag("ICC_PROFILE\0", 12);

class IccChunks {
 public:
  // `segment`: an APP2 segment's data after its length field.
  void Add(std::string_view segment) {
    if (segment.size() < kIccTag.size() + 2 || segment.substr(0, kIccTag.size()) != kIccTag) return;
    const unsigned sequence = static_cast<unsigned char>(segment[kIccTag.size()]);
    const unsigned count = static_cast<unsigned char>(segment[kIccTag.size() + 1]);
    if (chunks_.empty()) chunks_.resize(count);
    if (count == 0 || count != chunks_.size() || sequence == 0 || sequence > count || seen_[sequence]) {
      broken_ = true;
      return;
    }
    seen_[sequence] = true;
    chunks_[sequence - 1] = segment.substr(kIccTag.size() + 2);
  }
  std::string Join() const {
    std::string profile;
    if (broken_) return profile;
    std::size_t size = 0;
    for (std::size_t i = 1; i <= chunks_.size(); ++i) {
      if (!seen_[i]) return profile;
      size += chunks_[i - 1].size();
    }
    if (size > kMaxIccProfileBytes) return profile;
    profile.reserve(size);
    for (std::string_view chunk : chunks_) profile.append(chunk);
    return profile;
  }

 private:
  std::vector<std::string_view> chunks_;
  bool seen_[256] = {};
  bool broken_ = false;
};

}  // namespace

bool ScanJpegFrame(std::string_view data, JpegFrameInfo& frame) {
  frame = JpegFrameInfo{};
  if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xFF || static_cast<unsigned char>(data[1]) != 0xD8)
    return false;
  bool found = false;
  IccChunks icc;
  // Ten bytes from each position must lie inside the data: enough for a whole
  // frame header up to its component count, and for the five tag bytes of an
  // APP14 segment.
  WalkJpegMarkers(data, {10, false}, [&](const JpegMarker& m) {
    if (m.code == 0xD9) return false;
    if (IsJpegStartOfFrame(m.code)) {
      frame.height = static_cast<std::int32_t>(JpegBe16(data, m.offset + 5));
      frame.width = static_cast<std::int32_t>(JpegBe16(data, m.offset + 7));
      frame.components = static_cast<std::int32_t>(static_cast<unsigned char>(data[m.offset + 9]));
      found = frame.width != 0 && frame.height != 0 && frame.components >= 1 && frame.components <= 4;
      return false;
    }
    if (m.code == 0xEE && m.length >= 7 && data.substr(m.offset + 4, 5) == "Adobe") frame.adobeMarker = true;
    if (m.code == 0xE2 && m.length >= 2 && m.length <= data.size() - m.offset - 2)
      icc.Add(data.substr(m.offset + 4, m.length - 2));
    return true;
  });
  if (found) frame.iccProfile = icc.Join();
  return found;
}
