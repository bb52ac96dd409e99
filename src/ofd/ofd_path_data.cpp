/*
 * Turns path text into two growing lists, one of operations and one of their coordinates. A loop
 * takes one command letter at a time, reads the fixed number of values that letter needs, and
 * appends the result to the caller's path. Quadratic curves and elliptical arcs become cubics on
 * the way. The current point, the start of the subpath and whether a subpath is open carry over
 * between commands, because later commands build on them.
 */
#include "ofd/ofd_path_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The comma counts as a space, so "1,2" and "1 2" split alike; a letter joined to its number, as
// in "M10", stays one token.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}
  // The next token, or empty at the end.
  std::string_view Next() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  // On false, `out` may be half filled and the tokens read are gone, so the caller has to stop.
  bool Numbers(double* out, int count) {
    for (int i = 0; i < count; ++i) {
      if (!ParseNumber(Next(), out[i])) return false;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

void Add(OfdPath& path, OfdPathOp op, std::initializer_list<double> points) {
  path.ops.push_back(op);
  path.points.insert(path.points.end(), points);
}

// One SVG-style elliptical arc from (x0, y0) to (x, y), as cubics of at most
// a quarter turn each.
void AddArc(OfdPath& path, double x0, double y0, double rx, double ry, double angleDegrees, bool large,
            bool sweep, double x, double y) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // The divisions below need nonzero radii, and coinciding ends fix no centre; a line stands in
  // for both cases.
  if (rx == 0 || ry == 0 || (x0 == x && y0 == y)) {
    Add(path, OfdPathOp::Line, {x, y});
    return;
  }
  const double phi = angleDegrees * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes. Measured from the chord's midpoint, the
  // start is (x1, y1) and the end (-x1, -y1).
  const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Above 1 the radii cannot span the chord, so both grow by the same factor: a chord of 10 with
  // radii 3 gives 25/9, and the radii become 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After that growth `num` should be 0, but rounding can take it just below, which the square
  // root must not see.
  double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  // Two centres fit; the flags pick one. From (0, 0) to (10, 10) with radii 10, small and
  // sweeping, k stays 1 and the centre is (0, 10).
  if (large == sweep) k = -k;
  const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (x0 + x) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (y0 + y) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // The angle comes back within half a turn either way; a full turn is added or taken so its sign
  // follows `sweep`, as when +90 degrees becomes -270.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // The small subtraction keeps an exact quarter turn, rounded slightly up, from becoming two
  // pieces.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / pieces;
  const double t = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double a, double& px, double& py) {
    const double ex = rx * std::cos(a), ey = ry * std::sin(a);
    px = cosPhi * ex - sinPhi * ey + cx;
    py = sinPhi * ex + cosPhi * ey + cy;
  };
  auto tangent = [&](double a, double& tx, double& ty) {
    const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
    tx = cosPhi * ex - sinPhi * ey;
    ty = sinPhi * ex + cosPhi * ey;
  };
  for (int i = 0; i < pieces; ++i) {
    const double a0 = theta + i * step, a1 = a0 + step;
    double p0x, p0y, p1x, p1y, t0x, t0y, t1x, t1y;
    point(a0, p0x, p0y);
    point(a1, p1x, p1y);
    tangent(a0, t0x, t0y);
    tangent(a1, t1x, t1y);
    // The last piece ends on the given point itself, so rounding leaves no gap before the next
    // command.
    if (i == pieces - 1) {
      p1x = x;
      p1y = y;
    }
    Add(path, OfdPathOp::Cubic, {p0x + t * t0x, p0y + t * t0y, p1x - t * t1x, p1y - t * t1y, p1x, p1y});
  }
}

}  // namespace

// False means only that a command was left when the budget was 0; unreadable text still returns
// true. "M 0 0 L 5 5" with a budget of 2 succeeds and leaves 0.
bool ParseAbbreviatedData(std::string_view text, OfdPath& path, std::size_t& budget) {
  Tokens tokens(text);
  double cx = 0, cy = 0, sx = 0, sy = 0;
  bool open = false;
  for (std::string_view command = tokens.Next(); !command.empty(); command = tokens.Next()) {
    if (budget == 0) return false;
    --budget;
    double v[7];
    switch (command.size() == 1 ? command[0] : '?') {
      case 'M':
      case 'S':
        // Values are read before anything is appended, so a command cut short adds nothing to the
        // path.
        if (!tokens.Numbers(v, 2)) return true;
        Add(path, OfdPathOp::Move, {v[0], v[1]});
        cx = sx = v[0];
        cy = sy = v[1];
        open = true;
        break;
      case 'L':
        if (!tokens.Numbers(v, 2)) return true;
        // After a close, or with no move before it, drawing needs a fresh move to the current
        // point, which is (0, 0) at the very start.
        if (!open) Add(path, OfdPathOp::Move, {cx, cy});
        Add(path, OfdPathOp::Line, {v[0], v[1]});
        cx = v[0];
        cy = v[1];
        open = true;
        break;
      case 'Q':
        if (!tokens.Numbers(v, 4)) return true;
        if (!open) Add(path, OfdPathOp::Move, {cx, cy});
        // Each cubic control point lies two thirds of the way from an end to the quadratic one:
        // (0, 0), (3, 3), (6, 0) gives controls (2, 2) and (4, 2).
        Add(path, OfdPathOp::Cubic,
            {cx + 2.0 / 3 * (v[0] - cx), cy + 2.0 / 3 * (v[1] - cy), v[2] + 2.0 / 3 * (v[0] - v[2]),
             v[3] + 2.0 / 3 * (v[1] - v[3]), v[2], v[3]});
        cx = v[2];
        cy = v[3];
        open = true;
        break;
      case 'B':
        if (!tokens.Numbers(v, 6)) return true;
        if (!open) Add(path, OfdPathOp::Move, {cx, cy});
        Add(path, OfdPathOp::Cubic, {v[0], v[1], v[2], v[3], v[4], v[5]});
        cx = v[4];
        cy = v[5];
        open = true;
        break;
      case 'A':
        if (!tokens.Numbers(v, 7)) return true;
        if (!open) Add(path, OfdPathOp::Move, {cx, cy});
        AddArc(path, cx, cy, v[0], v[1], v[2], v[3] != 0, v[4] != 0, v[5], v[6]);
        cx = v[5];
        cy = v[6];
        open = true;
        break;
      case 'C':
        // A close with nothing open adds no operation. The current point returns to the subpath's
        // start, where a following line begins.
        if (open) path.ops.push_back(OfdPathOp::Close);
        cx = sx;
        cy = sy;
        open = false;
        break;
      default:
        return true;
    }
  }
  return true;
}
