#include "convert/page_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Portrait width and height, in points: Letter is defined in inches, the A
// sizes in millimetres.
std::pair<double, double> Paper(PageSizeChoice size) {
  switch (size) {
    case PageSizeChoice::A3: return {PointsOfMm(297), PointsOfMm(420)};
    case PageSizeChoice::Letter: return {612, 792};
    default: return {PointsOfMm(210), PointsOfMm(297)};
  }
}

// To the writer's four decimals, so that a value a rounding error away from
// a whole number is written as that number.
double Snapped(double v) { return std::round(v * 1e4) / 1e4; }

PageRect Centred(PageSize page, double width, double height) {
  return {Snapped((page.width - width) / 2), Snapped((page.height - height) / 2), Snapped(width), Snapped(height)};
}

}  // namespace

double PointsOfMm(double mm) { return mm * 72 / 25.4; }

PageLayout LayOutImagePage(PageSize stored, int rotate, const ImageOptions& options) {
  const double margin = PointsOfMm(options.marginMm);
  PageLayout layout;
  if (options.pageSize == PageSizeChoice::Original) {
    layout.page = {stored.width + 2 * margin, stored.height + 2 * margin};
    layout.image = {margin, margin, stored.width, stored.height};
    return layout;
  }
  const bool quarterTurn = rotate == 90 || rotate == 270;
  // Everything below is worked out as shown, then turned back at the end.
  const PageSize shown = quarterTurn ? PageSize{stored.height, stored.width} : stored;
  const auto [shortSide, longSide] = Paper(options.pageSize);
  const bool landscape = options.orientation == PageOrientation::Landscape ||
                         (options.orientation == PageOrientation::Auto && shown.width > shown.height);
  PageSize page = landscape ? PageSize{longSide, shortSide} : PageSize{shortSide, longSide};
  PageSize box{page.width - 2 * margin, page.height - 2 * margin};
  double scale = 0;
  if (shown.width > 0 && shown.height > 0) {
    const double sx = box.width / shown.width;
    const double sy = box.height / shown.height;
    scale = options.fit == PageFit::Contain ? std::min(sx, sy) : std::max(sx, sy);
  }
  PageSize drawn{shown.width * scale, shown.height * scale};
  if (quarterTurn) {
    std::swap(page.width, page.height);
    std::swap(box.width, box.height);
    std::swap(drawn.width, drawn.height);
  }
  layout.page = page;
  layout.image = Centred(page, drawn.width, drawn.height);
  // Only what overflows needs a clip; a covering image that happens to fit
  // exactly draws as a contained one does.
  layout.clipped = drawn.width > box.width * (1 + 1e-9) || drawn.height > box.height * (1 + 1e-9);
  if (layout.clipped) layout.clip = Centred(page, box.width, box.height);
  return layout;
}
