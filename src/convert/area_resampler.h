// Scaling an RGB image down by area averaging in linear light: each output
// pixel is the mean of the source area it covers, weighted by how much of
// each source pixel lies inside, the sRGB samples decoded to linear values
// first so that fine light-and-dark detail keeps its brightness.
#pragma once

#include <cstdint>
#include <vector>

class AreaResampler {
 public:
  // From `inWidth` x `inHeight` to `outWidth` x `outHeight`; each output
  // side between 1 and its input side.
  AreaResampler(std::uint32_t inWidth, std::uint32_t inHeight, std::uint32_t outWidth, std::uint32_t outHeight);

  // The next source row, from the top: inWidth x 3 bytes (R, G, B).
  void AddRow(const std::uint8_t* rgb);

  // After the last row: outWidth x outHeight x 3 bytes, rows from the top.
  std::vector<std::uint8_t>& result() { return out_; }

 private:
  struct Span {
    std::uint32_t first = 0;       // the first source index it covers
    std::vector<float> weights;    // of the source indices from `first`, summing to 1
  };
  static std::vector<Span> Spans(std::uint32_t in, std::uint32_t out);
  void FinishRow(std::uint32_t row);

  std::uint32_t outWidth_, outHeight_;
  std::vector<Span> columns_, rows_;
  std::uint32_t nextRow_ = 0;
  std::uint32_t openRow_ = 0;  // the first output row not finished
  std::vector<float> scaled_;  // the current source row scaled across, linear
  // Output rows being summed: a source row falls into two at most when
  // scaling down. Row r sums into accumulators_[r % 2].
  std::vector<float> accumulators_[2];
  std::vector<std::uint8_t> out_;
};
