/*
 * Scales pixels to points on each axis: 960 pixels at 96 dpi make 720.
 */
#include "convert/image_page_size.h"

PageSize ImagePageSize(std::uint32_t pixelWidth, std::uint32_t pixelHeight, double horizontalDpi,
                       double verticalDpi) {
  if (horizontalDpi <= 0) horizontalDpi = 96;
  // Must follow the horizontal default, so that two missing resolutions both become 96.
  if (verticalDpi <= 0) verticalDpi = horizontalDpi;
  return {static_cast<double>(pixelWidth) * 72 / horizontalDpi,
          static_cast<double>(pixelHeight) * 72 / verticalDpi};
}
