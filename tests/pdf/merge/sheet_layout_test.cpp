/*
 * Checks where pages land when several share an A4 sheet of 210 x 297 mm. The first test feeds
 * each row's pages in order to one planner, whose answers depend on the pages before, and compares
 * sheet, cell, scale and matrix with hand-worked figures. The other two check the parts beneath
 * it: the matrix for one page at a given spot, and the cells of a sheet. Tables are in millimetres
 * with y growing upwards; Pt turns them into the points the code works in.
 */
#include "pdf/merge/sheet_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Figures in millimetres, worked out by hand from the sheet's measures.
double Pt(double mm) { return mm * 72.0 / 25.4; }

// Sheets and cells count from 0; cell -1 stands for a page alone on its sheet.
struct Expected {
  int sheet;
  int cell;
  double scale;
  bool turned;
  // A point maps to x' = a*x + c*y + e and y' = b*x + d*y + f, so a to d have no unit and only e
  // and f need converting.
  double a, b, c, d, eMm, fMm;  // the matrix, its translation in millimetres
};

struct Page {
  double xMm, yMm, wMm, hMm;
  int rotate;
  Expected expected;
};

struct LayoutCase {
  const char* name;
  SheetLayout layout;
  std::vector<Page> pages;
  int sheets;
};

// The width decides here, as the height would allow 138.5 / 140 = 0.989. The 133.33 mm left are
// centred: (148.5 - 133.33) / 2 = 7.58 above the cell's foot.
constexpr double kInvoice = 200.0 / 210;  // 210 mm wide into 200 mm of room

TEST(SheetPlanner, PlacesPagesWithExactMatrices) {
  const double a5 = 138.5 / 148;
  // A sheet of its own lies on its side for a wide page: 297 mm less two margins of 5 leaves 287.
  const double large = 287.0 / 600;
  // Shrinking to 0.936 still shares a sheet, while 241 mm into 200 (0.83) does not. A half left
  // empty before such a page stays empty, which keeps the order.
  const LayoutCase cases[] = {
      {"invoices fill top then bottom, then a new sheet",
       SheetLayout::TwoPerSheet,
       {{0, 0, 210, 140, 0, {0, 0, kInvoice, false, kInvoice, 0, 0, kInvoice, 5, 156.083333}},
        {0, 0, 210, 140, 0, {0, 1, kInvoice, false, kInvoice, 0, 0, kInvoice, 5, 7.583333}},
        {0, 0, 210, 140, 0, {1, 0, kInvoice, false, kInvoice, 0, 0, kInvoice, 5, 156.083333}}},
       2},
      {"A5 landscape shrinks by its height",
       SheetLayout::TwoPerSheet,
       {{0, 0, 210, 148, 0, {0, 0, a5, false, a5, 0, 0, a5, (210 - 210 * a5) / 2, 153.5}}},
       1},
      {"rotated pages stand upright, box origin taken off",
       SheetLayout::TwoPerSheet,
       {{0, 0, 140, 210, 90, {0, 0, kInvoice, false, 0, -kInvoice, kInvoice, 0, 5, 289.416667}},
        {10, 20, 140, 210, 270, {0, 1, kInvoice, false, 0, kInvoice, -kInvoice, 0, 224.047619, -1.940476}},
        {0, 0, 210, 140, -180, {1, 0, kInvoice, false, -kInvoice, 0, 0, -kInvoice, 205, 289.416667}}},
       2},
      {"pages too big for a half get sheets of their own, order kept",
       SheetLayout::TwoPerSheet,
       {{0, 0, 210, 140, 0, {0, 0, kInvoice, false, kInvoice, 0, 0, kInvoice, 5, 156.083333}},
        {0, 0, 241, 140, 0, {1, -1, 1, false, 1, 0, 0, 1, 28, 35}},
        {0, 0, 210, 297, 0, {2, -1, 1, false, 1, 0, 0, 1, 0, 0}},
        {0, 0, 297, 210, 0, {3, -1, 1, false, 1, 0, 0, 1, 0, 0}},
        {0, 0, 148, 210, 0, {4, -1, 1, false, 1, 0, 0, 1, 31, 43.5}},
        {0, 0, 600, 400, 0, {5, -1, large, false, large, 0, 0, large, 5, 9.333333}},
        {0, 0, 210, 140, 0, {6, 0, kInvoice, false, kInvoice, 0, 0, kInvoice, 5, 156.083333}}},
       7},
      {"a landscape page that fits better turned is not turned on halves",
       SheetLayout::TwoPerSheet,
       {{0, 0, 260, 100, 0, {0, -1, 1, false, 1, 0, 0, 1, 18.5, 55}}},
       1},
      {"quarters: small receipts turned when it helps, tickets as they are",
       SheetLayout::FourPerSheet,
       {{0, 0, 120, 80, 0, {0, 0, 1, true, 0, -1, 1, 0, 12.5, 282.75}},
        {0, 0, 85.6, 54, 0, {0, 1, 1, false, 1, 0, 0, 1, 114.7, 195.75}},
        {0, 0, 85.6, 54, 0, {0, 2, 1, false, 1, 0, 0, 1, 9.7, 47.25}},
        {0, 0, 85.6, 54, 0, {0, 3, 1, false, 1, 0, 0, 1, 114.7, 47.25}},
        {0, 0, 210, 140, 0, {1, -1, 1, false, 1, 0, 0, 1, 43.5, 35}}},
       2},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh planner for each row, so that sheet numbers start again at 0.
    SheetPlanner planner(c.layout);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE(i);
      const Page& p = c.pages[i];
      const PagePlacement got = planner.Place({{Pt(p.xMm), Pt(p.yMm), Pt(p.wMm), Pt(p.hMm)}, p.rotate});
      const Expected& e = p.expected;
      EXPECT_EQ(got.sheet, e.sheet);
      EXPECT_EQ(got.cell, e.cell);
      EXPECT_NEAR(got.scale, e.scale, 1e-6);
      EXPECT_EQ(got.turned, e.turned);
      const double want[6] = {e.a, e.b, e.c, e.d, Pt(e.eMm), Pt(e.fMm)};
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(got.matrix[static_cast<std::size_t>(k)], want[k], 1e-3) << k;
      // The placed page lies inside its cell's margin (or its own sheet).
      EXPECT_GE(got.area.x, -1e-9);
      EXPECT_LE(got.area.x + got.area.width, got.sheetWidth + 1e-9);
      // Must come before the cast below, which would turn -1 into a huge index.
      if (got.cell >= 0) {
        const SheetRect cell = SheetCells(c.layout)[static_cast<std::size_t>(got.cell)];
        EXPECT_GE(got.area.x, cell.x + kCellMargin - 1e-6);
        EXPECT_GE(got.area.y, cell.y + kCellMargin - 1e-6);
        EXPECT_LE(got.area.x + got.area.width, cell.x + cell.width - kCellMargin + 1e-6);
        EXPECT_LE(got.area.y + got.area.height, cell.y + cell.height - kCellMargin + 1e-6);
      }
    }
    EXPECT_EQ(planner.SheetCount(), c.sheets);
  }
}

TEST(SheetPlanner, MatrixMapsTheBoxOntoItsArea) {
  // Every corner of the box lands on a corner of the area, whatever the turn.
  for (int rotate : {0, 90, 180, 270, 450, -90}) {
    for (bool turn : {false, true}) {
      SCOPED_TRACE(rotate * 10 + (turn ? 1 : 0));
      const PageGeometry page{{Pt(3), Pt(7), Pt(120), Pt(80)}, rotate};
      const PlacementMatrix m = PlaceUpright(page, turn, 0.5, 100, 200);
      // The second % 4 brings negative turns into 0 to 3: -90 gives -1, then 3, and the extra turn
      // makes 4, which is even, so upright.
      const bool sideways = ((rotate / 90 % 4 + 4) % 4 + (turn ? 1 : 0)) % 2 == 1;
      const double w = 0.5 * (sideways ? Pt(80) : Pt(120));
      const double h = 0.5 * (sideways ? Pt(120) : Pt(80));
      double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
      for (double x : {Pt(3), Pt(123)}) {
        for (double y : {Pt(7), Pt(87)}) {
          // MapPoint overwrites its arguments, so it gets copies and the loop variables keep their
          // values.
          double px = x, py = y;
          MapPoint(m, px, py);
          minX = std::min(minX, px), maxX = std::max(maxX, px);
          minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
      }
      // Only the extremes are compared, because which corner lands where changes with the turn.
      EXPECT_NEAR(minX, 100, 1e-6);
      EXPECT_NEAR(minY, 200, 1e-6);
      EXPECT_NEAR(maxX, 100 + w, 1e-6);
      EXPECT_NEAR(maxY, 200 + h, 1e-6);
    }
  }
}

TEST(SheetCells, CoverTheSheetInFillingOrder) {
  const std::vector<SheetRect> two = SheetCells(SheetLayout::TwoPerSheet);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].y, Pt(148.5), 1e-9);
  EXPECT_NEAR(two[0].height, Pt(148.5), 1e-9);
  EXPECT_NEAR(two[1].y, 0, 1e-9);
  const std::vector<SheetRect> four = SheetCells(SheetLayout::FourPerSheet);
  ASSERT_EQ(four.size(), 4u);
  // Top row first, left to right within a row.
  const double xs[] = {0, 105, 0, 105};
  const double ys[] = {148.5, 148.5, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(four[i].x, Pt(xs[i]), 1e-9);
    EXPECT_NEAR(four[i].y, Pt(ys[i]), 1e-9);
    EXPECT_NEAR(four[i].width, Pt(105), 1e-9);
    EXPECT_NEAR(four[i].height, Pt(148.5), 1e-9);
  }
}

}  // namespace
