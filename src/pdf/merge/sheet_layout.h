// Where the pages of a merge go on A4 sheets when several share one: the
// cells of each layout and, page by page, the cell (or sheet of its own) a
// page takes and the matrix that maps its box there. Pure arithmetic in PDF
// points; the sheet writer (sheet_writer.h) applies it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How many pages share one A4 sheet. The numbers are those the command line
// and the settings use.
enum class SheetLayout : std::int32_t {
  OnePerPage = 1,    // the merge as it is: every page its own page
  TwoPerSheet = 2,   // top and bottom halves
  FourPerSheet = 4,  // 2 x 2
};

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;
inline constexpr double kA4Width = 210 * kPointsPerMillimetre;
inline constexpr double kA4Height = 297 * kPointsPerMillimetre;
// Kept free inside each cell, so no page reaches the cut line.
inline constexpr double kCellMargin = 5 * kPointsPerMillimetre;
// A page that would shrink more than this in a cell takes a sheet of its own.
inline constexpr double kSmallestCellScale = 0.9;

struct SheetRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The cells of an A4 portrait sheet in filling order (top to bottom, left to
// right); one cell, the whole sheet, for OnePerPage.
std::vector<SheetRect> SheetCells(SheetLayout layout);

// A page as it is placed: the box its content is seen through (crop box,
// clipped to the media box) and its /Rotate (a multiple of 90, any sign).
struct PageGeometry {
  SheetRect box;
  std::int32_t rotate = 0;
};

// [a b c d e f] as a PDF content stream's "cm" takes it.
using PlacementMatrix = std::array<double, 6>;

struct PagePlacement {
  std::int32_t sheet = 0;          // 0-based sheet of the output
  std::int32_t cell = 0;           // index into SheetCells; -1: a sheet of its own
  double sheetWidth = kA4Width;    // of that sheet (a landscape page's own sheet is landscape)
  double sheetHeight = kA4Height;
  SheetRect area;                  // the page's place on the sheet, after scaling
  double scale = 1;
  bool turned = false;             // turned by a further 90 degrees to fit its cell
  PlacementMatrix matrix{};        // page space -> sheet space
};

// Places pages one after another. A page goes upright into the next free
// cell, centred, scaled down to fit inside the margin and never up; under
// FourPerSheet a landscape page that fits better turned is turned. A page
// that would shrink below kSmallestCellScale gets an A4 sheet of its own
// (landscape for a landscape page), centred, fitted inside the margin when
// the sheet cannot hold it whole; the pages after it
// start a fresh sheet, so the order is kept.
class SheetPlanner {
 public:
  explicit SheetPlanner(SheetLayout layout);
  PagePlacement Place(const PageGeometry& page);
  // Sheets begun so far.
  std::int32_t SheetCount() const { return nextSheet_ + (nextCell_ > 0 ? 1 : 0); }

 private:
  SheetLayout layout_;
  std::vector<SheetRect> cells_;
  std::int32_t nextSheet_ = 0;  // the sheet the next cell is on
  std::int32_t nextCell_ = 0;   // 0: that sheet is not begun
};

// The matrix that shows `page` upright (turned a further quarter clockwise
// when `turn`), scaled by `scale`, with its lower left corner at (x, y).
PlacementMatrix PlaceUpright(const PageGeometry& page, bool turn, double scale, double x, double y);

// Maps a point through a placement matrix.
void MapPoint(const PlacementMatrix& m, double& x, double& y);
