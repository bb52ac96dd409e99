// What an OFD page is drawn onto. The page interpreter (ofd_page_draw.h)
// reads units, resolves their resources, styles and transforms, and calls
// these in page order; an implementation writes them in its own format (the
// PDF one: convert/ofd_pdf_canvas.h). Coordinates are the page's, in
// millimetres, origin at the physical box's top-left corner, y downwards,
// before each call's current transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/ofd_values.h"

enum class OfdPathOp : std::uint8_t { Move, Line, Cubic, Close };

struct OfdPath {
  std::vector<OfdPathOp> ops;
  std::vector<double> points;  // x y per point: one for Move and Line, three for Cubic
};

struct OfdShading;

struct OfdColour {
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK, each 0..1
  double value[4] = {0, 0, 0, 0};
  double alpha = 1;
  // An axial or radial shading in place of the plain colour, which then is
  // its first stop's (for text, which is painted plain).
  std::shared_ptr<const OfdShading> shading;
  // A tiling pattern in place of the plain colour (a handle of
  // OfdCanvas::EndPattern, 0 for none); the plain colour stands for it where
  // a pattern cannot be painted (text).
  int pattern = 0;
};

// One cell of a tiling pattern, in the painted unit's own space: the cell's
// size, the steps between cells, and the cell's own transform.
struct OfdPatternCell {
  double width = 0, height = 0;
  double xStep = 0, yStep = 0;
  OfdMatrix ctm;
};

// Coordinates in the painted unit's own space.
struct OfdShading {
  bool radial = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double r0 = 0, r1 = 0;  // radial only
  bool extendStart = false, extendEnd = false;
  std::vector<double> positions;  // 0..1, rising, one per colour
  std::vector<OfdColour> colours;  // plain, of one component count
};

struct OfdStrokeStyle {
  double width = 0.353;
  int join = 0;  // 0 miter, 1 round, 2 bevel
  int cap = 0;   // 0 butt, 1 round, 2 square
  double miterLimit = 4.234;
  std::vector<double> dash;
  double dashOffset = 0;
};

struct OfdGlyph {
  char32_t character = 0;        // what the glyph stands for
  std::uint32_t glyphIndex = 0;  // with `byIndex`: the embedded font's glyph to draw
  bool byIndex = false;
  std::u32string text;           // with `byIndex`: every character the glyph stands for
  bool placed = false;  // at (x, y); otherwise after the previous glyph by the font's advance
  double x = 0, y = 0;  // the text unit's coordinates
};

struct OfdTextStyle {
  const struct OfdFontResource* font = nullptr;  // null: the resource is missing
  std::string_view fontBytes;  // the embedded font file's bytes, or empty
  double size = 0;         // em size, mm
  double hScale = 1;
  bool bold = false, italic = false;
  int charDirection = 0;  // 0, 90, 180, 270: glyphs turned clockwise
  int readDirection = 0;  // 0, 90, 180, 270: where a glyph without a position follows the previous one
  const OfdColour* fill = nullptr;
  const OfdColour* stroke = nullptr;
  double strokeWidth = 0.353;
  // The glyphs' coordinates mapped once more (a clip's text is placed by hand).
  OfdMatrix placement;
  // The glyphs' outlines intersect the clip instead of being painted.
  bool clip = false;
};

class OfdCanvas {
 public:
  virtual ~OfdCanvas() = default;
  virtual void BeginPage(const OfdBox& physicalBox) = 0;
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Transform(const OfdMatrix& m) = 0;
  // Intersects the clip with the path (non-zero or even-odd).
  virtual void Clip(const OfdPath& path, bool evenOdd) = 0;
  // Null `fill` or `stroke`: that part is not painted.
  virtual void DrawPath(const OfdPath& path, const OfdColour* fill, const OfdColour* stroke,
                        const OfdStrokeStyle& style, bool evenOdd) = 0;
  // The image is the unit square, its top row at y = 0. `key` names it (the
  // same key, the same image); `bytes` are its file's bytes, and may be empty
  // for a key drawn before. False when the bytes are no image it can draw.
  virtual bool DrawImage(const std::string& key, std::string_view bytes, double alpha) = 0;
  virtual void DrawText(const OfdTextStyle& style, const std::vector<OfdGlyph>& glyphs) = 0;
  // Calls between BeginPattern and EndPattern draw one cell of a pattern
  // (the cell's coordinates, from its top-left corner) instead of the page;
  // EndPattern gives the handle a colour names it by. Not nested.
  virtual void BeginPattern(const OfdPatternCell& cell) = 0;
  virtual int EndPattern() = 0;
};
