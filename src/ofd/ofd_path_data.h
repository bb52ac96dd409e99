// AbbreviatedData, the path text of PathObject and clip areas, read into
// moves, lines, cubic curves and closes: `M`/`S` move, `L` line, `Q`
// quadratic and `B` cubic curves, `A` an elliptical arc (as in SVG, turned
// into cubics), `C` close. Reading stops at the first command it cannot
// read; what came before stays.
#pragma once

#include <cstddef>
#include <string_view>

#include "ofd/ofd_canvas.h"

// Appends to `path`; `budget` is decremented per command, and reading stops
// (returning false) when it reaches zero.
bool ParseAbbreviatedData(std::string_view text, OfdPath& path, std::size_t& budget);
