/*
 * Turns the drawn width into one scale for both sides, used only when it shrinks the image.
 */
#include "convert/resample_target.h"

#include <algorithm>
#include <cmath>

ResampleTarget ResampleTargetFor(std::uint32_t width, std::uint32_t height, const PageRect& drawn,
                                 ImageSizeChoice size) {
  if (size == ImageSizeChoice::Original || width == 0 || height == 0 || drawn.width <= 0) return {};
  const double dpi = size == ImageSizeChoice::Standard ? 200 : 150;
  // 360 points at 200 dpi need 1000 pixels, so a width of 4000 gives 0.25.
  const double scale = drawn.width / 72 * dpi / width;
  // Negated so that a NaN scale also yields no target.
  if (!(scale < 1)) return {};
  auto side = [scale](std::uint32_t n) {
    return static_cast<std::uint32_t>(std::clamp<double>(std::lround(n * scale), 1, n));
  };
  return {side(width), side(height), size == ImageSizeChoice::Standard ? 85 : 70};
}
