#include "convert/png_row_deflater.h"

#include <cstring>
#include <utility>

namespace {

// Level 6 (zlib's default) with each row filtered Up or Sub, whichever leaves
// the smaller residues: on scans and screenshots this compresses within a few
// per cent of the best PNG encoders at a third of their time; levels below 4
// make such pages twice as large.
constexpr int kLevel = 6;

// Sum of the residues as signed bytes: the usual estimate of how well a
// filtered row compresses.
std::size_t Cost(const std::vector<std::uint8_t>& row) {
  std::size_t sum = 0;
  for (std::uint8_t v : row) sum += v < 128 ? v : 256u - v;
  return sum;
}

}  // namespace

PngRowDeflater::PngRowDeflater(std::size_t rowBytes, std::size_t pixelBytes)
    : rowBytes_(rowBytes), pixelBytes_(pixelBytes), previous_(rowBytes), up_(rowBytes), sub_(rowBytes) {
  ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

PngRowDeflater::~PngRowDeflater() {
  if (ok_) deflateEnd(&stream_);
}

void PngRowDeflater::Deflate(const std::uint8_t* data, std::size_t size, int flush) {
  if (!ok_) return;
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = static_cast<uInt>(size);
  do {
    if (out_.size() - stream_.total_out < 65536) out_.resize(stream_.total_out + 262144);
    const std::size_t at = stream_.total_out;
    stream_.next_out = reinterpret_cast<Bytef*>(&out_[at]);
    stream_.avail_out = static_cast<uInt>(out_.size() - at);
    const int rc = deflate(&stream_, flush);
    if (rc == Z_STREAM_ERROR || (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)) {
      ok_ = false;
      return;
    }
    if (flush == Z_FINISH && rc == Z_STREAM_END) return;
  } while (stream_.avail_in > 0 || stream_.avail_out == 0 || flush == Z_FINISH);
}

void PngRowDeflater::AddRow(const std::uint8_t* row) {
  for (std::size_t i = 0; i < rowBytes_; ++i) {
    up_[i] = static_cast<std::uint8_t>(row[i] - (havePrevious_ ? previous_[i] : 0));
    sub_[i] = static_cast<std::uint8_t>(row[i] - (i >= pixelBytes_ ? row[i - pixelBytes_] : 0));
  }
  const bool up = Cost(up_) <= Cost(sub_);
  const std::uint8_t filter = up ? 2 : 1;
  Deflate(&filter, 1, Z_NO_FLUSH);
  Deflate(up ? up_.data() : sub_.data(), rowBytes_, Z_NO_FLUSH);
  std::memcpy(previous_.data(), row, rowBytes_);
  havePrevious_ = true;
}

bool PngRowDeflater::Finish(std::string& out) {
  Deflate(nullptr, 0, Z_FINISH);
  if (!ok_) return false;
  out_.resize(stream_.total_out);
  out = std::move(out_);
  out_.clear();
  return true;
}
