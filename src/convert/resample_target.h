// Which images 标准 and 小 make smaller, and to what.
#pragma once

#include <cstdint>

#include "convert/image_options.h"
#include "convert/page_layout.h"

struct ResampleTarget {
  std::uint32_t width = 0;  // 0: the image stays as it is
  std::uint32_t height = 0;
  int jpegQuality = 0;
  // False for a source that is lossy already (a JPEG): even a few colours
  // are then resampled, not kept.
  bool keepsFewColours = true;
};

// For an image of `width` x `height` pixels drawn into `drawn` (points, in
// the same frame as the pixels): under 标准 200 dpi and JPEG quality 85,
// under 小 150 dpi and quality 70, the pixels that resolution needs, aspect
// kept, each side at least 1. Only an image with more pixels than that
// across gets a target; 原图 never does.
ResampleTarget ResampleTargetFor(std::uint32_t width, std::uint32_t height, const PageRect& drawn,
                                 ImageSizeChoice size);
