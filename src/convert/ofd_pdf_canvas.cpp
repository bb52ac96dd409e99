/*
 * Turns drawing calls into PDF content-stream text and gathers the numbered objects that text
 * refers to. Between BeginPage and EndPage, calls append operators to content_, which also records
 * the resource names in use and a copy of the current matrix; EndPage turns those names into the
 * page's resource entries. BeginPattern sets the page's content aside so that the same calls fill
 * a tiling cell, until EndPattern stores the cell as an object and brings the page back. Images,
 * alpha states and fonts are shared across pages. FinishFonts comes last, adding the font objects
 * that pages have already named by number.
 */
#include "convert/ofd_pdf_canvas.h"

#include <cmath>

#include "base/format.h"
#include "base/text.h"
#include "convert/ofd_pdf_image.h"
#include "convert/single_image_pdf.h"
#include "ofd/ofd_resources.h"

namespace {

// The trailing space keeps the number apart from whatever operand or operator is written next, so
// callers append the operator directly.
void Num(std::string& out, double v) {
  AppendPdfNumber(out, v);
  out += ' ';
}

// The number passed in is an object number, so a name is unique in the whole document: object 12
// can be Im12 or P12, but not both.
std::string Name(const char* prefix, std::size_t n) { return prefix + std::to_string(n); }

// Synthetic bold: the glyph outlines stroked as well, this share of the em wide.
constexpr double kBoldStroke = 0.03;
// Synthetic italic: the slant of an oblique face.
constexpr double kItalicSlant = 0.2;

}  // namespace

// The fonts draw their object numbers from the same NewObject as everything else here, so numbers
// never clash. The callback holds this, which ties it to the canvas's address.
OfdPdfCanvas::OfdPdfCanvas() : fonts_([this] { return NewObject(); }) {}
OfdPdfCanvas::~OfdPdfCanvas() = default;

void OfdPdfCanvas::BeginPage(const OfdBox& box) {
  page_ = OfdPdfPage{};
  content_ = Content{};
  page_.box = box;
  page_.width = box.w * kPointsPerMm;
  page_.height = box.h * kPointsPerMm;
  // Millimetres, origin at the top-left, y downwards.
  Transform({kPointsPerMm, 0, 0, -kPointsPerMm, 0, page_.height});
}

// Lists only what this content used, whether it is a page or a pattern cell, and leaves out a
// category with no entries. Fonts are kept by handle, so their names and object numbers are looked
// up here.
std::string OfdPdfCanvas::ResourceEntries(const Content& content) const {
  std::string r;
  auto list = [&r](const char* key, const std::map<std::string, std::int32_t>& objects) {
    if (objects.empty()) return;
    r += key;
    r += " <<";
    for (const auto& [name, object] : objects) r += " /" + name + " " + std::to_string(object) + " 0 R";
    r += " >> ";
  };
  list("/XObject", content.images);
  list("/ExtGState", content.states);
  list("/Shading", content.shadings);
  list("/Pattern", content.patterns);
  if (!content.fonts.empty()) {
    r += "/Font <<";
    for (const auto& [font, used] : content.fonts) {
      r += " /" + fonts_.ResourceName(font) + " " + std::to_string(fonts_.ObjectNumber(font)) + " 0 R";
    }
    r += " >> ";
  }
  return r;
}

// The text can be moved out first because ResourceEntries reads only the resource maps. The page
// itself is moved out too, so BeginPage must come before any further drawing.
OfdPdfPage OfdPdfCanvas::EndPage() {
  page_.content = std::move(content_.text);
  page_.resources = ResourceEntries(content_);
  return std::move(page_);
}

// There is one slot for the page's content, so patterns do not nest: EndPattern must come before
// the next BeginPattern. The cell starts with empty resources and a matrix of its own.
void OfdPdfCanvas::BeginPattern(const OfdPatternCell& cell) {
  cell_ = cell;
  pageContent_ = std::move(content_);
  content_ = Content{};
}

// Stores the finished cell as a pattern object and returns the handle that a fill colour carries
// in its pattern field.
int OfdPdfCanvas::EndPattern() {
  // The cell's space mapped to the page's default space: its own transform,
  // then the one current where the pattern is painted.
  const OfdMatrix m = Multiply(cell_.ctm, pageContent_.ctm.back());
  std::string body = "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 ";
  Num(body, cell_.width);
  AppendPdfNumber(body, cell_.height);
  body += "] /XStep ";
  Num(body, cell_.xStep);
  body += "/YStep ";
  Num(body, cell_.yStep);
  body += "/Matrix [";
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) Num(body, v);
  body += "] /Resources << " + ResourceEntries(content_) + ">> /Length " + std::to_string(content_.text.size()) +
          " >>\nstream\n" + content_.text + "\nendstream";
  // Only now may the page's content come back: the body above needed the cell's text and resources
  // in content_, and the page's matrix from pageContent_.
  content_ = std::move(pageContent_);
  const std::int32_t object = NewObject();
  objects_.push_back({object, std::move(body)});
  // Handles start at 1, because DrawPath reads a pattern of 0 as a plain colour.
  const int handle = static_cast<int>(patternNames_.size()) + 1;
  patternNames_[handle] = Name("P", static_cast<std::size_t>(object));
  return handle;
}

// Keeps the tracked matrix stack in step with the stream's q and Q; EndPattern relies on the
// tracked copy, since a pattern's matrix does not build on the page's cm operators.
void OfdPdfCanvas::Save() {
  content_.text += "q\n";
  content_.ctm.push_back(content_.ctm.back());
}

void OfdPdfCanvas::Restore() {
  content_.text += "Q\n";
  // The bottom matrix stays even when restores outnumber saves, so that back() is always valid.
  if (content_.ctm.size() > 1) content_.ctm.pop_back();
}

void OfdPdfCanvas::Transform(const OfdMatrix& m) {
  // The new matrix goes on the left, as cm does it: points pass through m first, then through what
  // was current before.
  content_.ctm.back() = Multiply(m, content_.ctm.back());
  std::string& c = content_.text;
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) Num(c, v);
  c += "cm\n";
}

// Only builds the path; the caller must follow with a painting or clipping operator. Points are a
// flat run of coordinates: Move and Line take two, Cubic takes six, Close none, and p must advance
// by just that much.
void OfdPdfCanvas::Append(const OfdPath& path) {
  std::string& c = content_.text;
  std::size_t p = 0;
  for (OfdPathOp op : path.ops) {
    switch (op) {
      case OfdPathOp::Move:
        Num(c, path.points[p]);
        Num(c, path.points[p + 1]);
        c += "m\n";
        p += 2;
        break;
      case OfdPathOp::Line:
        Num(c, path.points[p]);
        Num(c, path.points[p + 1]);
        c += "l\n";
        p += 2;
        break;
      case OfdPathOp::Cubic:
        for (int i = 0; i < 6; ++i) Num(c, path.points[p + static_cast<std::size_t>(i)]);
        c += "c\n";
        p += 6;
        break;
      case OfdPathOp::Close:
        c += "h\n";
        break;
    }
  }
}

// The clip lasts until the enclosing Restore, so a caller that wants to end it must Save first.
// The n ends the path without painting it.
void OfdPdfCanvas::Clip(const OfdPath& path, bool evenOdd) {
  Append(path);
  content_.text += evenOdd ? "W* n\n" : "W n\n";
}

// The component count picks the operator: 1 is grey, 4 is CMYK, anything else is written as RGB.
// Stroking uses the upper-case form of the same operator.
void OfdPdfCanvas::SetColour(const OfdColour& colour, bool stroke) {
  std::string& c = content_.text;
  for (int i = 0; i < colour.components; ++i) Num(c, colour.value[i]);
  const char* op = colour.components == 1 ? "g" : colour.components == 4 ? "k" : "rg";
  c += stroke ? std::string(op) == "rg" ? "RG" : std::string(op) == "g" ? "G" : "K" : op;
  c += '\n';
}

void OfdPdfCanvas::SetAlpha(double fill, double stroke) {
  // Full opacity writes nothing, so it does not undo an earlier alpha: callers open a q first and
  // let its Q end the state.
  if (fill >= 1 && stroke >= 1) return;
  std::string key = "/ca ";
  AppendPdfNumber(key, fill);
  key += " /CA ";
  AppendPdfNumber(key, stroke);
  // The key is also the dictionary's text, such as "/ca 0.5 /CA 1", so equal pairs share one
  // object across pages. The name is still entered in the current content below, as each page or
  // cell needs its own resource entry.
  auto [it, added] = alphaStates_.try_emplace(key, 0);
  if (added) {
    it->second = NewObject();
    objects_.push_back({it->second, "<< /Type /ExtGState " + key + " >>"});
  }
  const std::string name = Name("GS", static_cast<std::size_t>(it->second));
  content_.states[name] = it->second;
  content_.text += '/';
  content_.text += name;
  content_.text += " gs\n";
}

// Adds a new shading object on each call and enters it in the current content. There must be at
// least one stop, and a position for each; the first stop's component count sets the colour space
// and how many values are written for all of them.
std::string OfdPdfCanvas::ShadingName(const OfdShading& shading) {
  const int n = shading.colours[0].components;
  std::string body = "<< /ShadingType ";
  body += shading.radial ? "3" : "2";
  body += " /ColorSpace ";
  body += n == 1 ? "/DeviceGray" : n == 4 ? "/DeviceCMYK" : "/DeviceRGB";
  body += " /Coords [";
  const double coords[] = {shading.x0, shading.y0, shading.r0, shading.x1, shading.y1, shading.r1};
  for (std::size_t i = 0; i < 6; ++i) {
    // An axial shading has no radii, so its coordinates are four numbers instead of six.
    if (!shading.radial && (i == 2 || i == 5)) continue;
    Num(body, coords[i]);
  }
  body += "] /Extend [";
  body += shading.extendStart ? "true " : "false ";
  body += shading.extendEnd ? "true" : "false";
  // One exponential function between each pair of stops, stitched.
  auto colour = [&](const OfdColour& stop) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) Num(out, stop.value[i]);
    return out + "]";
  };
  std::string functions, bounds, encode;
  // Stops at 0, 0.3 and 1 give two functions, the single bound 0.3 and the encoding "0 1 0 1": the
  // outer positions belong to the domain, and each stretch is mapped back to 0..1 for its own
  // function.
  for (std::size_t i = 0; i + 1 < shading.colours.size(); ++i) {
    functions += "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 " + colour(shading.colours[i]) + " /C1 " +
                 colour(shading.colours[i + 1]) + " >> ";
    if (i > 0) Num(bounds, shading.positions[i]);
    encode += "0 1 ";
  }
  body += "] /Function << /FunctionType 3 /Domain [";
  Num(body, shading.positions.front());
  // Stops that all share one position would make the domain empty; the end is kept at least 0.0001
  // beyond the start.
  AppendPdfNumber(body, std::max(shading.positions.back(), shading.positions.front() + 1e-4));
  body += "] /Functions [" + functions + "] /Bounds [" + bounds + "] /Encode [" + encode + "] >> >>";
  const std::int32_t object = NewObject();
  objects_.push_back({object, std::move(body)});
  const std::string name = Name("Sh", static_cast<std::size_t>(object));
  content_.shadings[name] = object;
  return name;
}

void OfdPdfCanvas::DrawPath(const OfdPath& path, const OfdColour* fill, const OfdColour* stroke,
                            const OfdStrokeStyle& style, bool evenOdd) {
  std::string& c = content_.text;
  if (fill && fill->shading) {
    // The shading painted inside the path, then the outline as usual.
    c += "q\n";
    SetAlpha(fill->alpha, 1);
    Append(path);
    c += evenOdd ? "W* n\n/" : "W n\n/";
    c += ShadingName(*fill->shading);
    c += " sh\nQ\n";
    // The outline is drawn after the Q, since the shading's clip would cut off the half of the
    // stroke that lies outside the path. With a null fill the call cannot come back to this
    // branch.
    if (stroke) DrawPath(path, nullptr, stroke, style, evenOdd);
    return;
  }
  c += "q\n";
  SetAlpha(fill ? fill->alpha : 1, stroke ? stroke->alpha : 1);
  if (fill && fill->pattern != 0) {
    const std::string& name = patternNames_[fill->pattern];
    // The object number is read back from the name: P12 gives 12.
    content_.patterns[name] = std::stoi(name.substr(1));
    c += "/Pattern cs /" + name + " scn\n";
  } else if (fill) {
    SetColour(*fill, false);
  }
  if (stroke) {
    SetColour(*stroke, true);
    Num(c, style.width);
    c += "w ";
    Num(c, style.cap);
    c += "J ";
    Num(c, style.join);
    c += "j ";
    Num(c, style.miterLimit);
    c += "M\n";
    if (!style.dash.empty()) {
      c += "[";
      for (double d : style.dash) Num(c, d);
      c += "] ";
      Num(c, style.dashOffset);
      c += "d\n";
    }
  }
  // The path comes after all colour, alpha and line settings, because PDF allows no such operators
  // between building a path and painting it.
  Append(path);
  if (fill && stroke) c += evenOdd ? "B*\n" : "B\n";
  else if (fill) c += evenOdd ? "f*\n" : "f\n";
  else c += "S\n";
  c += "Q\n";
}

bool OfdPdfCanvas::DrawImage(const std::string& key, std::string_view bytes, double alpha) {
  // The key alone identifies an image; for a known key the bytes are not looked at. A failed build
  // leaves an empty name in the cache, so later calls with that key return false without trying
  // again.
  auto [it, added] = images_.try_emplace(key);
  if (added) {
    OfdPdfImage image;
    if (BuildOfdPdfImage(bytes, image)) {
      const std::int32_t object = NewObject();
      std::string body = "<< /Type /XObject /Subtype /Image " + image.entries;
      if (!image.maskData.empty()) {
        const std::int32_t mask = NewObject();
        body += " /SMask " + std::to_string(mask) + " 0 R";
        objects_.push_back({mask, "<< /Type /XObject /Subtype /Image " + image.maskEntries + " /Length " +
                                      std::to_string(image.maskData.size()) + " >>\nstream\n" + image.maskData +
                                      "\nendstream"});
      }
      body += " /Length " + std::to_string(image.data.size()) + " >>\nstream\n" + image.data + "\nendstream";
      objects_.push_back({object, std::move(body)});
      it->second = Name("Im", static_cast<std::size_t>(object));
      imageObjects_[it->second] = object;
    }
  }
  if (it->second.empty()) return false;
  content_.images[it->second] = imageObjects_[it->second];
  content_.text += "q\n";
  SetAlpha(alpha, alpha);
  // PDF draws an image into the unit square with its top row at y = 1. In this y-down space the
  // flip brings that row to y = 0; the caller's transform gives the square its size and place. The
  // tracked matrix can ignore this step, as the Q ends it.
  content_.text += "1 0 0 -1 0 1 cm /" + it->second + " Do\nQ\n";
  return true;
}

int OfdPdfCanvas::FontHandle(const OfdTextStyle& style) {
  const OfdFontResource missing;
  const OfdFontResource& font = style.font ? *style.font : missing;
  // An embedded font is known by its whole file, any other by its names and style flags. The
  // prefixes keep the two kinds of key apart.
  std::string key = style.fontBytes.empty() ? "name:" + font.fontName + "\n" + font.familyName + "\n" +
                                                  (font.bold ? "b" : "") + (font.italic ? "i" : "")
                                            : "file:" + std::string(style.fontBytes);
  auto [it, added] = fontHandles_.try_emplace(std::move(key), 0);
  if (added) {
    OfdFontRequest request;
    request.embedded.assign(style.fontBytes);
    request.fontName = Utf8ToUtf16(font.fontName);
    request.familyName = Utf8ToUtf16(font.familyName);
    request.bold = font.bold;
    request.italic = font.italic;
    request.serif = font.serif;
    request.fixedWidth = font.fixedWidth;
    it->second = fonts_.Add(request);
  }
  return it->second;
}

void OfdPdfCanvas::DrawText(const OfdTextStyle& style, const std::vector<OfdGlyph>& glyphs) {
  const int font = FontHandle(style);
  std::string& c = content_.text;
  // A clip's text stays in the graphics state: no q/Q around it.
  if (!style.clip) {
    c += "q\n";
    SetAlpha(style.fill ? style.fill->alpha : 1, style.stroke ? style.stroke->alpha : 1);
    if (style.fill) SetColour(*style.fill, false);
    if (style.stroke) SetColour(*style.stroke, true);
    else if (style.bold && style.fill) SetColour(*style.fill, true);
  }
  // A clip's outline is no text of the page: it is read as nothing.
  if (style.clip) c += "/Span << /ActualText () >> BDC\n";
  c += "BT\n";

  // The glyph matrix: em size, horizontal scale, the page's y downwards
  // turned upright, slant and turn.
  const double s = style.size;
  OfdMatrix glyph{s * style.hScale, 0, 0, -s, 0, 0};
  const double kPi = 3.14159265358979323846;
  const double turn = style.charDirection * kPi / 180;
  // TJ moves along the glyphs' baseline; read in another direction, each
  // glyph is placed where the previous one's advance in that direction ends.
  const bool alongBaseline = style.readDirection == style.charDirection;
  // Rounding makes quarter turns exact: 90 degrees gives (0, 1), which moves the pen straight down
  // the page.
  const double readX = std::round(std::cos(style.readDirection * kPi / 180));
  const double readY = std::round(std::sin(style.readDirection * kPi / 180));
  // No font or mode is assumed from earlier text, so the first glyph writes its own Tf and Tr.
  int lastFont = -1;
  int mode = -1;
  bool inArray = false;
  double penX = 0, penY = 0;  // where the next glyph would go without a position
  auto closeArray = [&] {
    if (inArray) c += "] TJ\n";
    inArray = false;
  };
  for (const OfdGlyph& g : glyphs) {
    std::vector<PdfGlyph> drawn;
    if (g.byIndex) {
      drawn = fonts_.EncodeGlyphId(font, static_cast<std::uint16_t>(g.glyphIndex), g.text);
    } else {
      drawn.push_back(fonts_.Encode(font, g.character));
    }
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      const PdfGlyph& d = drawn[k];
      // One index can yield several glyphs; only the first takes the given position, and the rest
      // follow the pen.
      bool placed = k == 0 && g.placed;
      double gx = g.x, gy = g.y;
      if (!placed && !alongBaseline) {
        placed = true;
        gx = penX;
        gy = penY;
      }
      const bool fontChange = d.pdfFont != lastFont;
      const bool bold = style.bold && !fonts_.FaceIsBold(d.pdfFont);
      const bool italic = style.italic && !fonts_.FaceIsItalic(d.pdfFont);
      // The text rendering modes are 0 fill, 1 stroke, 2 both and 7 add to the clip. Synthetic
      // bold also uses 2, but only when the face is not bold already.
      const int wanted = style.clip ? 7 : style.stroke ? (style.fill ? 2 : 1) : bold ? 2 : 0;
      // A TJ number only shifts along the baseline, so a placed glyph can join the open array only
      // if its y is exactly the pen's and the text is not turned. Otherwise it gets a new Tm.
      const bool sameLine = alongBaseline && (!placed || (gy == penY && style.charDirection == 0));
      if (fontChange || !inArray || !sameLine || wanted != mode || italic) {
        closeArray();
        if (fontChange) {
          content_.fonts[d.pdfFont] = true;
          c += '/';
          c += fonts_.ResourceName(d.pdfFont);
          // The size is 1 because the text matrix carries the em size.
          c += " 1 Tf\n";
          lastFont = d.pdfFont;
        }
        if (wanted != mode) {
          if (wanted == 2 && !style.stroke) {
            Num(c, s * kBoldStroke);
            c += "w ";
          } else if (style.stroke) {
            Num(c, style.strokeWidth);
            c += "w ";
          }
          Num(c, wanted);
          c += "Tr\n";
          mode = wanted;
        }
        const double x = placed ? gx : penX, y = placed ? gy : penY;
        OfdMatrix m = glyph;
        if (italic) m.c = -s * kItalicSlant;
        if (turn != 0) m = Multiply(m, {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 0, 0});
        // The position is set after the turn, so only the glyph is turned and not its place; the
        // placement then applies to both.
        m.e = x;
        m.f = y;
        m = Multiply(m, style.placement);
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) Num(c, v);
        c += "Tm [";
        inArray = true;
        penX = x;
        penY = y;
      } else if (placed) {
        // The distance from where the font's advance left the pen, in
        // thousandths of the em as TJ counts them.
        const double unit = s * style.hScale;
        // TJ subtracts its numbers: with a unit of 10, a pen at 12 and a glyph wanted at 15, the
        // result is -300, which moves 3 to the right.
        const double adjust = (penX - gx) / unit * 1000;
        if (std::fabs(adjust) > 0.001) Num(c, adjust);
        penX = gx;
      }
      c += "<";
      static constexpr char kHex[] = "0123456789ABCDEF";
      for (unsigned char b : d.code) {
        c += kHex[b >> 4];
        c += kHex[b & 15];
      }
      c += ">";
      // Advances come in thousandths of the em: 600 at size 10 and scale 1 moves the pen by 6.
      const double advance = d.advance / 1000 * s * style.hScale;
      penX += advance * readX;
      penY += advance * readY;
    }
  }
  closeArray();
  c += style.clip ? "ET\nEMC\n" : "ET\nQ\n";
}

// Call this once the last text is drawn, as later glyphs could not reach the font objects written
// here.
void OfdPdfCanvas::FinishFonts() {
  for (PdfFontObject& o : fonts_.WriteObjects()) objects_.push_back(std::move(o));
}
