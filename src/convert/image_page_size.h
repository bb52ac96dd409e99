// The page of an image: its physical size in points (1/72 inch).
#pragma once

#include <cstdint>

struct PageSize {
  double width = 0;
  double height = 0;
};

// Pixels times 72 divided by the resolution, multiplication first. A
// horizontal resolution of 0 or less (missing) counts as 96 dpi; a vertical
// one of 0 or less takes the horizontal value after that replacement. No
// other bound or correction.
PageSize ImagePageSize(std::uint32_t pixelWidth, std::uint32_t pixelHeight, double horizontalDpi,
                       double verticalDpi);
