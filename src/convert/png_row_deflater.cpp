#include "convert/png_row_deflater.h"

#include <cstring>

namespace {

// Colour rows filtered Up (against the row above), palette rows not at all
// (on packed 4-bit indices of text scans a quarter smaller than Up), then
// zlib at level 6 with its match search tuned: a match search that stops at
// the longest possible match (258) and gives up sooner on short ones. Measured on 300 dpi scans
// and RGBA photos against level 6 as zlib ships it: within 5 % of its size
// at 60 to 85 % of its time on scans and less than half on photos; levels 1
// to 3 make scans twice as large. Choosing Sub or Up per row gained nothing
// there and cost a second pass over every row.
// Colour rows try runs first: the residues of noisy scans and photos have
// few matches worth searching for (a third of the time, 6 to 10 % smaller).
// Indices of a few colours are all long matches.
constexpr DeflateTuning kTuning{/*level=*/6, /*goodLength=*/8, /*maxLazy=*/16, /*niceLength=*/258, /*maxChain=*/32,
                                /*runsFirst=*/false};

DeflateTuning TuningFor(RowFilter filter) {
  DeflateTuning tuning = kTuning;
  tuning.runsFirst = filter == RowFilter::Up;
  return tuning;
}

}  // namespace

PngRowDeflater::PngRowDeflater(std::size_t rowBytes, RowFilter filter)
    : rowBytes_(rowBytes), filter_(filter), deflater_(TuningFor(filter)), previous_(rowBytes), filtered_(rowBytes + 1) {}

void PngRowDeflater::AddRow(const std::uint8_t* row) {
  std::uint8_t* out = filtered_.data();
  if (filter_ == RowFilter::None) {
    out[0] = 0;
    std::memcpy(out + 1, row, rowBytes_);
    deflater_.Append(out, rowBytes_ + 1);
    return;
  }
  out[0] = 2;  // Up; the first row's "above" is zeros, which is no filter at all
  const std::uint8_t* above = previous_.data();
  for (std::size_t i = 0; i < rowBytes_; ++i) out[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
  deflater_.Append(out, rowBytes_ + 1);
  std::memcpy(previous_.data(), row, rowBytes_);
}

bool PngRowDeflater::Finish(std::string& out) { return deflater_.Finish(out); }
