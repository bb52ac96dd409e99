#include "convert/png_row_deflater.h"

#include <cstring>
#include <utility>

namespace {

// Colour rows filtered Up (against the row above), palette rows not at all
// (on packed 4-bit indices of text scans a quarter smaller than Up), then
// zlib at level 6 with
// its match search tuned: a match search that stops at the longest possible
// match (258) and gives up sooner on short ones. Measured on 300 dpi scans
// and RGBA photos against level 6 as zlib ships it: within 5 % of its size
// at 60 to 85 % of its time on scans and less than half on photos; levels 1
// to 3 make scans twice as large. Choosing Sub or Up per row gained nothing
// there and cost a second pass over every row.
constexpr int kLevel = 6;
constexpr int kGoodLength = 8, kMaxLazy = 16, kNiceLength = 258, kMaxChain = 32;

}  // namespace

PngRowDeflater::PngRowDeflater(std::size_t rowBytes, RowFilter filter)
    : rowBytes_(rowBytes), filter_(filter), previous_(rowBytes), filtered_(rowBytes + 1) {
  ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK &&
        deflateTune(&stream_, kGoodLength, kMaxLazy, kNiceLength, kMaxChain) == Z_OK;
}

PngRowDeflater::~PngRowDeflater() { deflateEnd(&stream_); }

void PngRowDeflater::Deflate(const std::uint8_t* data, std::size_t size, int flush) {
  if (!ok_) return;
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = static_cast<uInt>(size);
  do {
    if (out_.size() - stream_.total_out < 65536) out_.resize(stream_.total_out + 262144 + out_.size() / 2);
    const std::size_t at = stream_.total_out;
    stream_.next_out = reinterpret_cast<Bytef*>(&out_[at]);
    stream_.avail_out = static_cast<uInt>(out_.size() - at);
    const int rc = deflate(&stream_, flush);
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      ok_ = false;
      return;
    }
  } while (stream_.avail_in > 0 || stream_.avail_out == 0 || flush == Z_FINISH);
}

void PngRowDeflater::AddRow(const std::uint8_t* row) {
  std::uint8_t* out = filtered_.data();
  if (filter_ == RowFilter::None) {
    out[0] = 0;
    std::memcpy(out + 1, row, rowBytes_);
    Deflate(out, rowBytes_ + 1, Z_NO_FLUSH);
    return;
  }
  out[0] = 2;  // Up; the first row's "above" is zeros, which is no filter at all
  const std::uint8_t* above = previous_.data();
  for (std::size_t i = 0; i < rowBytes_; ++i) out[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
  Deflate(out, rowBytes_ + 1, Z_NO_FLUSH);
  std::memcpy(previous_.data(), row, rowBytes_);
}

bool PngRowDeflater::Finish(std::string& out) {
  Deflate(nullptr, 0, Z_FINISH);
  if (!ok_) return false;
  out_.resize(stream_.total_out);
  out = std::move(out_);
  out_.clear();
  return true;
}
