// The bytes of decoded pixels that image conversions hold at once. A redrawn
// image needs its decoded pixels, the canvas drawn from them and the
// palette indices of the canvas all at the same time; the pixel budget lets
// one image need a couple of gigabytes of that, and several workers on
// several large scans would multiply it. Each conversion that decodes asks
// for its share first and waits while others hold the budget.
#pragma once

#include <cstdint>

#include "base/byte_budget.h"

// What the process's conversions may hold at once: beyond it they wait.
// Unbounded, several large scans at once take a multiple of it at the peak;
// half of it barely lowers the peak (the bytes read before a conversion asks
// are not counted) and makes such a batch take about twice as long.
inline constexpr std::uint64_t kDecodeBudgetBytes = std::uint64_t{2} << 30;

// Bytes a redrawn pixel takes at the height of its conversion: up to 4 for
// the decoded image (the widest form a decoder hands out), 3 for the RGB
// canvas, 1 for the palette indices looked up while the canvas is read.
inline constexpr std::uint64_t kDecodedBytesPerPixel = 8;

// Asked for before decoding, waited for in turn; a request larger than the
// whole budget goes alone.
using DecodeBudget = ByteBudget;

// The one budget every image conversion of the process shares.
DecodeBudget& ProcessDecodeBudget();

// The share of a redraw of `width` x `height` pixels.
inline std::uint64_t DecodedBytesOf(std::uint64_t width, std::uint64_t height) {
  return width * height * kDecodedBytesPerPixel;
}
