/*
 * Turns a page's box and rotation into a spot on an A4 sheet and the matrix that draws it there.
 * SheetPlanner carries a running sheet and cell number; Place measures the page as shown, tries
 * the next cell and otherwise closes the sheet begun and takes a new one. Both ways end in
 * PlaceUpright, whose matrix MapPoint can apply to single points. The planner moves forward only,
 * so pages must be placed in output order.
 */
#include "pdf/merge/sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The quarter turns clockwise a page is shown with, 0..3.
std::int32_t QuarterTurns(std::int32_t rotate) {
  // The remainder keeps the sign of the angle, hence the shift below: -90 gives -1 and then 3,
  // while 450 gives 5 and then 1.
  const std::int32_t quarters = (rotate / 90) % 4;
  return quarters < 0 ? quarters + 4 : quarters;
}

double FitScale(double width, double height, double roomWidth, double roomHeight) {
  // An empty box would divide by zero, so it keeps scale 1.
  if (width <= 0 || height <= 0) return 1;
  return std::min({1.0, roomWidth / width, roomHeight / height});
}

}  // namespace

std::vector<SheetRect> SheetCells(SheetLayout layout) {
  const double halfW = kA4Width / 2;
  const double halfH = kA4Height / 2;
  switch (layout) {
    case SheetLayout::TwoPerSheet:
      // PDF's y axis points up, so the top half starts at halfH and is listed first.
      return {{0, halfH, kA4Width, halfH}, {0, 0, kA4Width, halfH}};
    case SheetLayout::FourPerSheet:
      return {{0, halfH, halfW, halfH}, {halfW, halfH, halfW, halfH}, {0, 0, halfW, halfH}, {halfW, 0, halfW, halfH}};
    case SheetLayout::OnePerPage:
      break;
  }
  return {{0, 0, kA4Width, kA4Height}};
}

PlacementMatrix PlaceUpright(const PageGeometry& page, bool turn, double scale, double x, double y) {
  const double w = page.box.width;
  const double h = page.box.height;
  // Upright coordinates of the box moved to the origin, per quarter turn.
  PlacementMatrix r{};
  // Each case also shifts the turned box back to the origin. A 200 x 100 box in case 1 maps (x, y)
  // to (y, 200 - x), so it fills 100 x 200 from (0, 0).
  switch ((QuarterTurns(page.rotate) + (turn ? 1 : 0)) % 4) {
    case 0: r = {1, 0, 0, 1, 0, 0}; break;
    case 1: r = {0, -1, 1, 0, 0, w}; break;
    case 2: r = {-1, 0, 0, -1, w, h}; break;
    default: r = {0, 1, -1, 0, h, 0}; break;
  }
  const double x0 = -page.box.x;
  const double y0 = -page.box.y;
  PlacementMatrix m{};
  m[0] = scale * r[0];
  m[1] = scale * r[1];
  m[2] = scale * r[2];
  m[3] = scale * r[3];
  // The box corner is moved to the origin before turning and scaling; x and y are added last and
  // so are not scaled.
  m[4] = scale * (r[0] * x0 + r[2] * y0 + r[4]) + x;
  m[5] = scale * (r[1] * x0 + r[3] * y0 + r[5]) + y;
  for (double& v : m) {
    if (v == 0) v = 0;  // no negative zero in the content stream
  }
  return m;
}

void MapPoint(const PlacementMatrix& m, double& x, double& y) {
  const double nx = m[0] * x + m[2] * y + m[4];
  const double ny = m[1] * x + m[3] * y + m[5];
  x = nx;
  y = ny;
}

SheetPlanner::SheetPlanner(SheetLayout layout) : layout_(layout), cells_(SheetCells(layout)) {}

PagePlacement SheetPlanner::Place(const PageGeometry& page) {
  const bool sideways = QuarterTurns(page.rotate) % 2 == 1;
  const double w = sideways ? page.box.height : page.box.width;
  const double h = sideways ? page.box.width : page.box.height;
  PagePlacement out;
  if (layout_ != SheetLayout::OnePerPage) {
    const SheetRect& cell = cells_[static_cast<std::size_t>(nextCell_)];
    const double roomW = cell.width - 2 * kCellMargin;
    const double roomH = cell.height - 2 * kCellMargin;
    double scale = FitScale(w, h, roomW, roomH);
    bool turn = false;
    // Cells here are upright. A 380 x 250 page has about 269 x 393 points of room: upright it
    // shrinks to 0.71, turned it keeps scale 1.
    if (layout_ == SheetLayout::FourPerSheet && w > h) {
      const double turned = FitScale(h, w, roomW, roomH);
      if (turned > scale) {
        scale = turned;
        turn = true;
      }
    }
    // In a half-sheet cell an A5 landscape page fits at about 0.94 and stays; an A4 portrait page
    // would need 0.47 and falls through to its own sheet.
    if (scale >= kSmallestCellScale) {
      const double shownW = (turn ? h : w) * scale;
      const double shownH = (turn ? w : h) * scale;
      out.sheet = nextSheet_;
      out.cell = nextCell_;
      out.scale = scale;
      out.turned = turn;
      out.area = {cell.x + (cell.width - shownW) / 2, cell.y + (cell.height - shownH) / 2, shownW, shownH};
      out.matrix = PlaceUpright(page, turn, scale, out.area.x, out.area.y);
      if (++nextCell_ == static_cast<std::int32_t>(cells_.size())) {
        nextCell_ = 0;
        ++nextSheet_;
      }
      return out;
    }
  }
  // A sheet of its own, after any sheet begun.
  if (nextCell_ > 0) {
    // The free cells of the sheet begun stay empty; filling them later would put later pages in
    // front of this one.
    nextCell_ = 0;
    ++nextSheet_;
  }
  const bool landscape = w > h;
  out.sheet = nextSheet_++;
  out.cell = -1;
  out.sheetWidth = landscape ? kA4Height : kA4Width;
  out.sheetHeight = landscape ? kA4Width : kA4Height;
  // A page the sheet holds whole stays as it is; a larger one keeps clear of
  // the printer's edge.
  out.scale = FitScale(w, h, out.sheetWidth, out.sheetHeight) < 1
                  ? FitScale(w, h, out.sheetWidth - 2 * kCellMargin, out.sheetHeight - 2 * kCellMargin)
                  : 1;
  const double shownW = w * out.scale;
  const double shownH = h * out.scale;
  out.area = {(out.sheetWidth - shownW) / 2, (out.sheetHeight - shownH) / 2, shownW, shownH};
  out.matrix = PlaceUpright(page, false, out.scale, out.area.x, out.area.y);
  return out;
}
