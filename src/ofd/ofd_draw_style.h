// The drawing state a unit inherits: DrawParam chains, the layer's
// DrawParam, and the unit's own attributes, in that order of strength
// (weakest first), and the colours they name.
#pragma once

#include <optional>

#include "ofd/ofd_canvas.h"
#include "ofd/ofd_resources.h"

struct OfdDrawStyle {
  OfdStrokeStyle stroke;
  std::optional<OfdColour> fillColour;
  std::optional<OfdColour> strokeColour;
  // A fill colour given as a Pattern: its element (drawn by the page
  // interpreter into a cell), else null.
  const platform::XmlElement* fillPattern = nullptr;
};

// Applies DrawParam `id` and those it is Relative to (the nearest wins),
// over `style`. A chain is followed at most 16 steps (a cycle ends it).
void ApplyDrawParam(const OfdResourceScope& resources, std::uint32_t id, OfdDrawStyle& style);

// Applies LineWidth, Join, Cap, MiterLimit, DashOffset, DashPattern of `e`.
void ApplyLineAttributes(const platform::XmlElement& e, OfdStrokeStyle& stroke);

// A FillColor/StrokeColor element: its Value in its ColorSpace (RGB when none),
// its Alpha. A colour holding a shading or pattern in place of a Value gives
// the shading's first colour. False when it names no colour.
bool ReadColour(const OfdResourceScope& resources, const platform::XmlElement& e, OfdColour& colour);
