/*
 * Reads line and colour settings from XML into stroke styles and colours. ApplyDrawParam follows a
 * parameter's chain of relatives and lays each one's settings over the style, through
 * ApplyLineAttributes and ReadColour. An absent attribute leaves the style alone, which is what
 * makes this layering work. ReadColour and ReadShading call each other, since a gradient is a kind
 * of colour and its stops are colours too.
 */
#include "ofd/ofd_draw_style.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using platform::XmlElement;

// Any other word gives 0, a miter join, so an unknown name replaces an inherited join instead of
// keeping it.
int JoinCode(std::string_view join) {
  if (join == "Round") return 1;
  if (join == "Bevel") return 2;
  return 0;
}

// As with joins, an unknown word sets the default, here a butt cap.
int CapCode(std::string_view cap) {
  if (cap == "Round") return 1;
  if (cap == "Square") return 2;
  return 0;
}

// "#RRGGBB" tokens, written by a few producers in place of numbers.
bool ParseHexColour(std::string_view text, double* out) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (int i = 0; i < 3; ++i) {
    // Two digits and a terminator per component: "#FF8000" gives 255, 128, 0. These are not yet in
    // 0..1; ReadColour scales them. The check of `end` rejects a pair such as "G0" or "1G".
    char digits[3] = {text[1 + 2 * i], text[2 + 2 * i], 0};
    char* end = nullptr;
    const long v = std::strtol(digits, &end, 16);
    if (end != digits + 2) return false;
    out[i] = static_cast<double>(v);
  }
  return true;
}

// An AxialShd or RadialShd: its points, extension and colour stops.
bool ReadShading(const OfdResourceScope& resources, const XmlElement& e, OfdColour& colour) {
  auto shading = std::make_shared<OfdShading>();
  shading->radial = e.name == "RadialShd";
  const std::vector<double> start = ParseNumbers(TextAttribute(e, "StartPoint"));
  const std::vector<double> end = ParseNumbers(TextAttribute(e, "EndPoint"));
  if (start.size() < 2 || end.size() < 2) return false;
  shading->x0 = start[0];
  shading->y0 = start[1];
  shading->x1 = end[0];
  shading->y1 = end[1];
  shading->r0 = std::max(0.0, NumberAttribute(e, "StartRadius", 0));
  shading->r1 = std::max(0.0, NumberAttribute(e, "EndRadius", 0));
  const int extend = static_cast<int>(NumberAttribute(e, "Extend", 0));
  // Extend works as two bits: 1 is the start, 2 the end, 3 both and 0 neither.
  shading->extendStart = extend == 1 || extend == 3;
  shading->extendEnd = extend == 2 || extend == 3;
  for (const XmlElement& segment : e.children) {
    const XmlElement* c = segment.name == "Segment" ? segment.Child("Color") : nullptr;
    OfdColour stop;
    // Stops must be plain, so one that is itself a gradient is skipped. A nested gradient with a
    // single stop comes back as a plain colour and is accepted.
    if (!c || !ReadColour(resources, *c, stop) || stop.shading) continue;
    // The first accepted stop fixes the component count; stops of another count are left out.
    if (!shading->colours.empty() && stop.components != shading->colours[0].components) continue;
    const double last = shading->positions.empty() ? 0 : shading->positions.back();
    const double fallback = shading->positions.empty() ? 0 : 1;
    // Keeps positions rising and within 0..1: 0.5, 0.2, 1.4 become 0.5, 0.5, 1. Without a Position
    // the first stop falls at 0 and a later one at 1.
    shading->positions.push_back(std::min(1.0, std::max(last, NumberAttribute(segment, "Position", fallback))));
    shading->colours.push_back(stop);
    if (shading->colours.size() >= 64) break;
  }
  if (shading->colours.empty()) return false;
  // ReadColour has already stored the alpha of the whole colour; it must outlive the assignment,
  // which brings the first stop's alpha. With one stop, the result is just that plain colour.
  const double alpha = colour.alpha;
  colour = shading->colours[0];
  colour.alpha = alpha;
  if (shading->colours.size() >= 2) colour.shading = std::move(shading);
  return true;
}

}  // namespace

void ApplyLineAttributes(const XmlElement& e, OfdStrokeStyle& stroke) {
  double v;
  // Zero is an accepted width; a negative or unreadable one keeps the earlier value.
  if (const std::string* t = e.Attribute("LineWidth"); t && ParseNumber(*t, v) && v >= 0) stroke.width = v;
  if (const std::string* t = e.Attribute("Join")) stroke.join = JoinCode(*t);
  if (const std::string* t = e.Attribute("Cap")) stroke.cap = CapCode(*t);
  if (const std::string* t = e.Attribute("MiterLimit"); t && ParseNumber(*t, v) && v >= 1) stroke.miterLimit = v;
  if (const std::string* t = e.Attribute("DashOffset"); t && ParseNumber(*t, v)) stroke.dashOffset = v;
  if (const std::string* t = e.Attribute("DashPattern")) {
    std::vector<double> dash = ParseNumbers(*t);
    bool positive = false;
    for (double d : dash) {
      if (d < 0) dash.clear();
      if (d > 0) positive = true;
    }
    stroke.dash = positive && dash.size() <= 64 ? dash : std::vector<double>{};
  }
}

bool ReadColour(const OfdResourceScope& resources, const XmlElement& e, OfdColour& colour) {
  OfdColourSpace space;
  if (const std::uint32_t id = IdAttribute(e, "ColorSpace")) {
    if (const OfdColourSpace* found = resources.FindColourSpace(id)) space = *found;
  }
  // Scales 0..255 to 0..1, opaque when absent. It is set before the value is read because
  // ReadShading relies on it, so `colour.alpha` changes even when the result is false.
  colour.alpha = std::min(255.0, std::max(0.0, NumberAttribute(e, "Alpha", 255))) / 255;
  const std::string* value = e.Attribute("Value");
  std::vector<double> v;
  if (value) {
    v = ParseNumbers(*value);
    double hex[3];
    if (v.empty() && ParseHexColour(*value, hex)) v.assign(hex, hex + 3);
  } else if (const std::string* index = e.Attribute("Index"); index && !space.palette.empty()) {
    // An index past the palette leaves `v` empty, and the component check below then returns
    // false.
    const std::size_t i = IdAttribute(e, "Index");
    if (i < space.palette.size()) v = space.palette[i];
  } else {
    for (const XmlElement& child : e.children) {
      // Reached only without a Value and without an Index into a palette, so either of these wins
      // over a gradient. The first gradient child decides the result.
      if (child.name == "AxialShd" || child.name == "RadialShd") return ReadShading(resources, child, colour);
    }
    return false;
  }
  const int n = space.kind == OfdColourSpaceKind::Gray ? 1 : space.kind == OfdColourSpaceKind::Cmyk ? 4 : 3;
  // Too few numbers fail; surplus ones are ignored.
  if (static_cast<int>(v.size()) < n) return false;
  // The largest value a component can have: 255 for 8 bits, 15 for 4. At 8 bits a value of 51
  // becomes 0.2.
  const double top = space.bitsPerComponent > 0 && space.bitsPerComponent < 16
                         ? static_cast<double>((1 << space.bitsPerComponent) - 1)
                         : 255;
  colour.components = n;
  for (int i = 0; i < n; ++i) colour.value[i] = std::min(1.0, std::max(0.0, v[static_cast<std::size_t>(i)] / top));
  return true;
}

void ApplyDrawParam(const OfdResourceScope& resources, std::uint32_t id, OfdDrawStyle& style) {
  const OfdDrawParam* chain[16];
  int count = 0;
  // Collects from `id` outwards and stops at an unknown parameter, a relative of 0 or a return to
  // `id`. A loop that does not pass through `id` is ended by the limit of 16.
  for (const OfdDrawParam* p = resources.FindDrawParam(id); p && count < 16; p = resources.FindDrawParam(p->relative)) {
    chain[count++] = p;
    if (p->relative == 0 || p->relative == id) break;
  }
  // The farthest first, so that the nearest wins.
  for (int i = count - 1; i >= 0; --i) {
    // If 5 refers to 3 and 3 to 1, they are applied as 1, 3, 5, so a LineWidth in 5 replaces one
    // in 1, while a Join given only in 1 remains.
    const XmlElement& e = *chain[i]->element;
    ApplyLineAttributes(e, style.stroke);
    OfdColour c;
    if (const XmlElement* fill = e.Child("FillColor"); fill && ReadColour(resources, *fill, c)) style.fillColour = c;
    if (const XmlElement* stroke = e.Child("StrokeColor"); stroke && ReadColour(resources, *stroke, c)) {
      style.strokeColour = c;
    }
  }
}
