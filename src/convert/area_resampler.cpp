/*
 * Shrinks an RGB image row by row, so the whole source need not be in memory. The constructor
 * works out which source columns and rows each output pixel covers, and with what weight. AddRow
 * scales a row across in linear light and adds it to the output rows it touches; FinishRow encodes
 * a complete sum back to sRGB. Rows must come in order, because a counter alone tells which one is
 * being added.
 */
#include "convert/area_resampler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

float SrgbToLinear(double v) { return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)); }

const std::array<float, 256>& DecodeTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = SrgbToLinear(i / 255.0);
    return t;
  }();
  return table;
}

// Fine enough to keep the darkest levels apart: sample 1 decodes to about 1.24 steps, rounds to
// step 1 and encodes to 1 again.
constexpr int kEncodeSteps = 4096;

// Linear values in steps of 1/4095 back to 8-bit sRGB, each to the nearest.
const std::array<std::uint8_t, kEncodeSteps>& EncodeTable() {
  static const std::array<std::uint8_t, kEncodeSteps> table = [] {
    std::array<std::uint8_t, kEncodeSteps> t{};
    for (int i = 0; i < kEncodeSteps; ++i) {
      const double v = i / double(kEncodeSteps - 1);
      const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
      t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(std::lround(s * 255), 0L, 255L));
    }
    return t;
  }();
  return table;
}

}  // namespace

// From 5 to 2 the scale is 2.5: output 0 covers 0 to 2.5 with weights 0.4, 0.4, 0.2, and output 1
// starts at source 2 with 0.2, 0.4, 0.4. Both share source 2.
std::vector<AreaResampler::Span> AreaResampler::Spans(std::uint32_t in, std::uint32_t out) {
  std::vector<Span> spans(out);
  const double scale = double(in) / out;
  for (std::uint32_t o = 0; o < out; ++o) {
    const double from = o * scale, to = std::min<double>(in, (o + 1) * scale);
    Span& span = spans[o];
    span.first = std::min(static_cast<std::uint32_t>(from), in - 1);
    for (std::uint32_t i = span.first; i < in && i < to; ++i) {
      const double cover = std::min<double>(i + 1, to) - std::max<double>(i, from);
      span.weights.push_back(cover > 0 ? static_cast<float>(cover / scale) : 0.0f);
    }
  }
  return spans;
}

AreaResampler::AreaResampler(std::uint32_t inWidth, std::uint32_t inHeight, std::uint32_t outWidth,
                             std::uint32_t outHeight)
    : outWidth_(outWidth), outHeight_(outHeight),
      columns_(Spans(inWidth, outWidth)), rows_(Spans(inHeight, outHeight)),
      scaled_(static_cast<std::size_t>(outWidth) * 3),
      out_(static_cast<std::size_t>(outWidth) * outHeight * 3) {
  for (auto& a : accumulators_) a.assign(scaled_.size(), 0.0f);
}

void AreaResampler::AddRow(const std::uint8_t* rgb) {
  const std::uint32_t y = nextRow_++;
  const auto& decode = DecodeTable();
  for (std::uint32_t o = 0; o < outWidth_; ++o) {
    const Span& span = columns_[o];
    float r = 0, g = 0, b = 0;
    const std::uint8_t* p = rgb + static_cast<std::size_t>(span.first) * 3;
    for (float w : span.weights) {
      r += w * decode[p[0]];
      g += w * decode[p[1]];
      b += w * decode[p[2]];
      p += 3;
    }
    scaled_[o * 3] = r;
    scaled_[o * 3 + 1] = g;
    scaled_[o * 3 + 2] = b;
  }
  // The output rows this source row lies in: two at most, from the first
  // one not yet finished.
  for (std::uint32_t row = openRow_; row < outHeight_ && rows_[row].first <= y; ++row) {
    const Span& span = rows_[row];
    const std::uint32_t k = y - span.first;
    if (k >= span.weights.size()) continue;
    const float w = span.weights[k];
    std::vector<float>& sum = accumulators_[row % 2];
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += w * scaled_[i];
    // The last weight completes the row. Scaling 5 rows to 2, source row 2 finishes row 0 and then
    // opens row 1 in the other accumulator.
    if (k + 1 == span.weights.size()) {
      FinishRow(row);
      if (row == openRow_) ++openRow_;
    }
  }
}

void AreaResampler::FinishRow(std::uint32_t row) {
  const auto& encode = EncodeTable();
  std::vector<float>& sum = accumulators_[row % 2];
  std::uint8_t* out = out_.data() + static_cast<std::size_t>(row) * outWidth_ * 3;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    // Black and white in equal parts sum to 0.5, which is step 2048 and encodes to 188, not 128.
    // The clamp keeps rounding errors inside the table.
    const long step = std::lround(std::clamp(sum[i], 0.0f, 1.0f) * (kEncodeSteps - 1));
    out[i] = encode[static_cast<std::size_t>(step)];
    // The output row two further down reuses this accumulator and must start from zero.
    sum[i] = 0;
  }
}
