#include "convert/png_row_deflater.h"

#include <cstring>

namespace {

// zlib at level 6 with its match search tuned: a search that stops at the
// longest possible match (258) and gives up sooner on short ones keeps scans
// and photos about as small as zlib's own level 6 in clearly less time, where
// the fast levels make scans far larger. Palette rows are not filtered: the
// packed indices of text scans come out smaller unfiltered than with Up.
//
// Colour rows try runs first: the residues of noisy scans and photos hold
// few matches worth the search, and runs alone are both faster and smaller
// there. Choosing Average over Up where it leaves smaller residues takes a
// little more off those, and nothing off flat screenshots.
constexpr DeflateTuning kTuning{/*level=*/6, /*goodLength=*/8, /*maxLazy=*/16, /*niceLength=*/258, /*maxChain=*/32,
                                /*runsFirst=*/false};

DeflateTuning TuningFor(RowFilter filter) {
  DeflateTuning tuning = kTuning;
  tuning.runsFirst = filter == RowFilter::RgbUpOrAverage;
  return tuning;
}

// Palette indices compress to a few kilobytes a page, where each cut between
// segments costs a larger share: a megabyte of them a segment keeps the cuts'
// cost small, where the colour rows' segment size would not.
std::size_t SegmentBytesFor(RowFilter filter) {
  return filter == RowFilter::None ? std::size_t{1} << 20 : SegmentedDeflater::kSegmentBytes;
}

}  // namespace

PngRowDeflater::PngRowDeflater(std::size_t rowBytes, RowFilter filter)
    : rowBytes_(rowBytes), filter_(filter), deflater_(TuningFor(filter), 0, SegmentBytesFor(filter)), previous_(rowBytes),
      filtered_(rowBytes + 1),
      averaged_(filter == RowFilter::RgbUpOrAverage ? rowBytes + 1 : 0) {}

void PngRowDeflater::AddRow(const std::uint8_t* row) {
  std::uint8_t* out = filtered_.data();
  if (filter_ == RowFilter::None) {
    out[0] = 0;
    std::memcpy(out + 1, row, rowBytes_);
    deflater_.Append(out, rowBytes_ + 1);
    return;
  }
  // The first row's "above" is zeros, which makes Up no filter at all.
  constexpr std::size_t kPixelBytes = 3;
  const std::uint8_t* above = previous_.data();
  std::uint8_t* up = out + 1;
  std::uint8_t* average = averaged_.data() + 1;
  // A residue's cost: its size as a signed byte, the usual guess at what
  // deflate makes of it.
  const auto cost = [](std::uint8_t residue) { return residue < 128 ? residue : 256u - residue; };
  std::size_t upCost = 0, averageCost = 0;
  for (std::size_t i = 0; i < rowBytes_; ++i) {
    const unsigned left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    up[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    average[i] = static_cast<std::uint8_t>(row[i] - ((left + above[i]) >> 1));
    upCost += cost(up[i]);
    averageCost += cost(average[i]);
  }
  out[0] = 2;
  averaged_[0] = 3;
  if (averageCost < upCost)
    deflater_.Append(averaged_.data(), rowBytes_ + 1);
  else
    deflater_.Append(out, rowBytes_ + 1);
  std::memcpy(previous_.data(), row, rowBytes_);
}

bool PngRowDeflater::Finish(std::string& out) { return deflater_.Finish(out); }
