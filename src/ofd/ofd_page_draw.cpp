/*
 * Draws one page of a loaded OFD document, and the seals stamped on it, as calls on an OfdCanvas.
 * DrawPage reads the page's XML, sets up its resources and box, then draws in stacking order:
 * background templates, the page's own layers, foreground templates, annotations, seals. All but
 * the seals go through Impl::DrawUnits, which recurses through blocks, composites and pattern
 * cells, handing the inherited style down by value while the canvas keeps transforms and clips
 * under Save and Restore. A part that cannot be found is listed in `missing` and drawing goes on,
 * whereas a passed bound sets tooLarge and stops further units. A seal that is itself an OFD
 * package is drawn by a second OfdPageDrawer through FittedCanvas.
 */
#include "ofd/ofd_page_draw.h"

#include <cmath>
#include <memory>

#include "base/text.h"
#include "ofd/ofd_draw_style.h"
#include "ofd/ofd_limits.h"
#include "ofd/ofd_path_data.h"
#include "ofd/zip_package.h"

namespace {

using platform::XmlElement;

OfdMatrix Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

// Gives one Move, three Lines and a Close; the Close adds no numbers, so `points` grows by eight.
void AddRectangle(OfdPath& path, double x, double y, double w, double h) {
  const double corners[] = {x, y, x + w, y, x + w, y + h, x, y + h};
  for (int i = 0; i < 4; ++i) {
    path.ops.push_back(i == 0 ? OfdPathOp::Move : OfdPathOp::Line);
    path.points.push_back(corners[2 * i]);
    path.points.push_back(corners[2 * i + 1]);
  }
  path.ops.push_back(OfdPathOp::Close);
}

// The code points of UTF-8 text; bytes that are no UTF-8 are skipped.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  const std::u16string wide = Utf8ToUtf16(text);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A surrogate without its partner is passed on as it stands.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// Each of the four values must differ by less than 1: x of 100.4 and 101.2 match, 100 and 101 do
// not.
bool SameBox(const OfdBox& a, const OfdBox& b) {
  return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1 && std::fabs(a.w - b.w) < 1 && std::fabs(a.h - b.h) < 1;
}

}  // namespace

// The state of one DrawPage call. DrawPage fills the first five fields by position, so their order
// matters, and `self` must stay ahead of the budgets, which are bound through it.
struct OfdPageDrawer::Impl {
  OfdPageDrawer& self;
  OfdCanvas& canvas;
  std::vector<std::string>& missing;
  // A pointer because DrawPage starts with the document's scope and switches to the page's own
  // once that is loaded.
  const OfdResourceScope* resources;
  std::string pageFolder;
  // Both budgets are references into the drawer, so what one page spends is gone for the next page
  // it draws.
  std::size_t& pathBudget = self.pathBudget_;
  std::size_t& glyphBudget = self.glyphBudget_;
  // Counts the DrawUnits calls now open, those for composites and pattern cells included.
  int depth = 0;
  // Once set it stays set: DrawUnits starts no further unit, and DrawPage returns TooLarge.
  bool tooLarge = false;
  bool inPattern = false;

  // Lists a part once, however many units refer to it.
  void Missing(std::string_view what) {
    for (const std::string& m : missing) {
      if (m == what) return;
    }
    missing.emplace_back(what);
  }

  // The unit's own style over the inherited one.
  OfdDrawStyle UnitStyle(const XmlElement& unit, const OfdDrawStyle& inherited) {
    OfdDrawStyle style = inherited;
    // The DrawParam goes in before the unit's own attributes and colours, so that these override
    // it.
    if (const std::uint32_t id = IdAttribute(unit, "DrawParam")) ApplyDrawParam(*resources, id, style);
    ApplyLineAttributes(unit, style.stroke);
    OfdColour c;
    if (const XmlElement* fill = unit.Child("FillColor")) {
      if (ReadColour(*resources, *fill, c)) style.fillColour = c;
      // Assigned even when there is no Pattern: a plain FillColor must clear an inherited one. The
      // pointer refers into the parsed XML, which has to outlive the style.
      style.fillPattern = fill->Child("Pattern");
    }
    if (const XmlElement* stroke = unit.Child("StrokeColor"); stroke && ReadColour(*resources, *stroke, c)) {
      style.strokeColour = c;
    }
    return style;
  }

  // Clips/Clip/Area, each intersected, in the unit box's coordinates.
  void ApplyClips(const XmlElement& unit) {
    const XmlElement* clips = unit.Child("Clips");
    if (!clips) return;
    for (const XmlElement& clip : clips->children) {
      for (const XmlElement& area : clip.children) {
        if (area.name != "Area") continue;
        OfdMatrix areaCtm;
        const bool hasCtm = ParseMatrix(TextAttribute(area, "CTM"), areaCtm);
        for (const XmlElement& shape : area.children) {
          if (shape.name != "Path" && shape.name != "Text") continue;
          OfdBox box;
          // The shape's points go through its own CTM, its Boundary's offset and the Area's CTM,
          // combined here into one matrix; a missing or unreadable one is left out.
          OfdMatrix m = Translation(0, 0);
          if (ParseBox(TextAttribute(shape, "Boundary"), box)) m = Translation(box.x, box.y);
          OfdMatrix own;
          if (ParseMatrix(TextAttribute(shape, "CTM"), own)) m = Multiply(own, m);
          if (hasCtm) m = Multiply(m, areaCtm);
          if (shape.name == "Text") {
            OfdTextStyle text;
            OfdColour unused;
            std::vector<OfdGlyph> glyphs;
            // Runs with an empty style, since a clip needs no colours. The characters are still
            // charged to glyphBudget, and a missing font is still listed.
            if (!ReadText(shape, OfdDrawStyle{}, true, text, unused, unused, glyphs)) continue;
            text.placement = m;
            canvas.DrawText(text, glyphs);
            continue;
          }
          const XmlElement* data = shape.Child("AbbreviatedData");
          if (!data) continue;
          OfdPath path;
          ParseAbbreviatedData(data->text, path, pathBudget);
          // Transformed by hand: the clip must outlive this function's state.
          OfdPath placed = path;
          // With m a move by (10, 20), the point (3, 4) becomes (13, 24). The bound i + 1 leaves a
          // trailing odd number untouched.
          for (std::size_t i = 0; i + 1 < placed.points.size(); i += 2) {
            const double x = placed.points[i], y = placed.points[i + 1];
            placed.points[i] = m.a * x + m.c * y + m.e;
            placed.points[i + 1] = m.b * x + m.d * y + m.f;
          }
          canvas.Clip(placed, TextAttribute(shape, "Rule") == "Even-Odd");
        }
      }
    }
  }

  // Save, move to the unit's box, clip, apply its CTM. False when the unit has no box.
  bool EnterUnit(const XmlElement& unit, bool clipToBox) {
    // The order matters: the clips are set after the move to the box but before the unit's CTM, so
    // the CTM acts on the content and not on them. On true the caller owes one Restore; on false
    // nothing was saved and it must not call it.
    OfdBox box;
    if (!ParseBox(TextAttribute(unit, "Boundary"), box)) return false;
    canvas.Save();
    canvas.Transform(Translation(box.x, box.y));
    // Images and composites are held to their box; paths and text pass false and may draw beyond
    // it.
    if (clipToBox) {
      OfdPath rect;
      AddRectangle(rect, 0, 0, box.w, box.h);
      canvas.Clip(rect, false);
    }
    ApplyClips(unit);
    OfdMatrix ctm;
    if (ParseMatrix(TextAttribute(unit, "CTM"), ctm)) canvas.Transform(ctm);
    return true;
  }

  // The style's colours (black where none is set), each with the unit's Alpha applied.
  static void UnitColours(const XmlElement& unit, const OfdDrawStyle& style, OfdColour& fill, OfdColour& stroke) {
    const OfdColour black;
    fill = style.fillColour.value_or(black);
    stroke = style.strokeColour.value_or(black);
    // Alpha runs from 0 to 255 and scales the colour's own: Alpha 51 is 0.2, so a colour alpha of
    // 0.5 becomes 0.1.
    const double alpha = NumberAttribute(unit, "Alpha", 255) / 255;
    fill.alpha *= alpha;
    stroke.alpha *= alpha;
  }

  // A Pattern's cell drawn for the canvas to tile; 0 when it has no size or
  // a pattern is already being drawn (a pattern inside a pattern's cell).
  int DrawPatternCell(const XmlElement& pattern, const OfdDrawStyle& style) {
    OfdPatternCell cell;
    cell.width = NumberAttribute(pattern, "Width", 0);
    cell.height = NumberAttribute(pattern, "Height", 0);
    // Without XStep and YStep the cells lie edge to edge, one width and one height apart.
    cell.xStep = NumberAttribute(pattern, "XStep", cell.width);
    cell.yStep = NumberAttribute(pattern, "YStep", cell.height);
    ParseMatrix(TextAttribute(pattern, "CTM"), cell.ctm);
    const XmlElement* content = pattern.Child("CellContent");
    // Written as !(v > 0) so that a NaN is refused along with zero and negative sizes. The test
    // comes before BeginPattern, so that each BeginPattern is matched by an EndPattern.
    if (inPattern || !content || !(cell.width > 0) || !(cell.height > 0) || !(cell.xStep > 0) || !(cell.yStep > 0)) {
      return 0;
    }
    inPattern = true;
    canvas.BeginPattern(cell);
    OfdDrawStyle inner = style;
    // The cell's units inherit the rest of the style but not the pattern itself, which would
    // otherwise be the fill of its own content.
    inner.fillPattern = nullptr;
    DrawUnits(*content, inner);
    inPattern = false;
    return canvas.EndPattern();
  }

  void DrawPathObject(const XmlElement& unit, const OfdDrawStyle& inherited) {
    const XmlElement* data = unit.Child("AbbreviatedData");
    if (!data) return;
    const OfdDrawStyle style = UnitStyle(unit, inherited);
    // A path is by default stroked and not filled, the reverse of the defaults ReadText uses for
    // text.
    const bool fill = BoolAttribute(unit, "Fill", false);
    const bool stroke = BoolAttribute(unit, "Stroke", true);
    if (!fill && !stroke) return;
    OfdPath path;
    // A path that does not parse in full marks the page as too large, yet the commands already
    // read are still drawn; DrawUnits then stops before the next unit.
    if (!ParseAbbreviatedData(data->text, path, pathBudget)) tooLarge = true;
    // EnterUnit is tested last, so an empty path returns before anything is saved.
    if (path.ops.empty() || !EnterUnit(unit, false)) return;
    OfdColour fillColour, strokeColour;
    UnitColours(unit, style, fillColour, strokeColour);
    // The cell has to be finished before DrawPath, which receives its number in the fill colour.
    if (fill && style.fillPattern) fillColour.pattern = DrawPatternCell(*style.fillPattern, style);
    canvas.DrawPath(path, fill ? &fillColour : nullptr, stroke ? &strokeColour : nullptr, style.stroke,
                    TextAttribute(unit, "Rule") == "Even-Odd");
    canvas.Restore();
  }

  void DrawTextObject(const XmlElement& unit, const OfdDrawStyle& inherited) {
    OfdTextStyle text;
    OfdColour fillColour, strokeColour;
    std::vector<OfdGlyph> glyphs;
    // ReadText puts the addresses of the two local colours into `text`, so they must live until
    // DrawText returns. It runs before EnterUnit, so a unit with nothing to draw leaves the canvas
    // untouched.
    if (!ReadText(unit, inherited, false, text, fillColour, strokeColour, glyphs) || !EnterUnit(unit, false)) return;
    canvas.DrawText(text, glyphs);
    canvas.Restore();
  }

  // The style and glyphs of a TextObject, or of a clip's Text (`clip`: its
  // outlines only, no colours). False when there is nothing to draw.
  bool ReadText(const XmlElement& unit, const OfdDrawStyle& inherited, bool clip, OfdTextStyle& text,
                OfdColour& fillColour, OfdColour& strokeColour, std::vector<OfdGlyph>& glyphs) {
    const OfdDrawStyle style = UnitStyle(unit, inherited);
    const std::uint32_t fontId = IdAttribute(unit, "Font");
    text.font = resources->FindFont(fontId);
    // An unknown font is only listed; the text is still laid out and handed to the canvas with a
    // null font.
    if (!text.font) Missing("Font " + std::to_string(fontId));
    if (text.font && !text.font->missingFile.empty()) Missing(text.font->missingFile);
    if (text.font && !text.font->fontFile.empty()) {
      // Font files are cached by entry name for the drawer's lifetime. A failed read keeps its
      // place in the cache too, so the file is not tried again for each text that uses it.
      auto [it, added] = self.fontBytes_.try_emplace(text.font->fontFile);
      if (added && self.package_.ReadBytes(text.font->fontFile, it->second) != ZipStatus::Ok) {
        Missing(text.font->fontFile);
      }
      text.fontBytes = it->second;
    }
    text.size = NumberAttribute(unit, "Size", 0);
    // Zero, negative, NaN and sizes above 10000 end the unit here, before any glyph is charged to
    // the budget.
    if (!(text.size > 0) || text.size > 10000) return false;
    text.hScale = NumberAttribute(unit, "HScale", 1);
    // Set only where the text asks for more than the font resource states: Weight 700 with a font
    // already marked bold gives false. Italic below works the same way.
    text.bold = NumberAttribute(unit, "Weight", 400) >= 600 && !(text.font && text.font->bold);
    text.italic = BoolAttribute(unit, "Italic", false) && !(text.font && text.font->italic);
    // Only quarter turns are kept; any other angle, 45 or -90 for instance, counts as 0.
    auto direction = [&unit](std::string_view name) {
      const int d = static_cast<int>(NumberAttribute(unit, name, 0));
      return d == 90 || d == 180 || d == 270 ? d : 0;
    };
    text.charDirection = direction("CharDirection");
    text.readDirection = direction("ReadDirection");
    text.clip = clip;
    // For a clip the colour arguments are never written, which lets ApplyClips pass the same
    // variable for both.
    if (!clip) {
      UnitColours(unit, style, fillColour, strokeColour);
      if (BoolAttribute(unit, "Fill", true)) text.fill = &fillColour;
      if (BoolAttribute(unit, "Stroke", false)) text.stroke = &strokeColour;
      text.strokeWidth = style.stroke.width;
      if (!text.fill && !text.stroke) return false;
    }

    // CGTransform: characters of a TextCode drawn by glyph index.
    struct Mapping {
      // `position` counts characters from the start of the unit, not of one TextCode, and is
      // compared with codeIndex below.
      std::size_t position, codeCount;
      std::vector<double> glyphs;
    };
    std::vector<Mapping> mappings;
    for (const XmlElement& child : unit.children) {
      if (child.name != "CGTransform") continue;
      const XmlElement* glyphs = child.Child("Glyphs");
      if (!glyphs) continue;
      mappings.push_back({static_cast<std::size_t>(NumberAttribute(child, "CodePosition", 0)),
                          static_cast<std::size_t>(NumberAttribute(child, "CodeCount", 1)),
                          ParseNumbers(glyphs->text)});
    }

    double x = 0, y = 0;
    std::size_t codeIndex = 0;  // CGTransform counts characters over all TextCodes of the unit
    for (const XmlElement& code : unit.children) {
      if (code.name != "TextCode") continue;
      // The previous position is the default, so a TextCode without X or Y goes on from where the
      // last one's deltas ended.
      x = NumberAttribute(code, "X", x);
      y = NumberAttribute(code, "Y", y);
      // Four bytes of UTF-8 at most for each character: a text past the
      // budget by its bytes alone is refused before it is decoded.
      if (code.text.size() / 4 > glyphBudget) {
        tooLarge = true;
        return false;
      }
      const std::vector<char32_t> chars = CodePoints(code.text);
      const std::vector<double> dx = ParseDeltas(TextAttribute(code, "DeltaX"));
      const std::vector<double> dy = ParseDeltas(TextAttribute(code, "DeltaY"));
      if (chars.size() > glyphBudget) {
        tooLarge = true;
        return false;
      }
      // Charged for every character, including those a ligature covers and that give no glyph of
      // their own.
      glyphBudget -= chars.size();
      // True when x and y are a position the document gives. The first character of a TextCode has
      // one; a later one has it only if a delta followed the character before it.
      bool placed = true;
      for (std::size_t i = 0; i < chars.size(); ++i, ++codeIndex) {
        OfdGlyph g;
        g.character = chars[i];
        g.placed = placed;
        g.x = x;
        g.y = y;
        bool covered = false;  // drawn by the glyph of a cluster begun before it
        for (const Mapping& m : mappings) {
          if (m.codeCount == 0 || codeIndex < m.position || codeIndex >= m.position + m.codeCount) continue;
          const std::size_t k = codeIndex - m.position;
          // One glyph for each character: with position 2 and three glyphs, the character at
          // codeIndex 3 has k = 1 and takes the second glyph.
          if (m.glyphs.size() == m.codeCount) {
            g.glyphIndex = static_cast<std::uint32_t>(m.glyphs[k]);
            g.byIndex = true;
            g.text.assign(1, chars[i]);
          } else if (k == 0 && !m.glyphs.empty()) {
            // Several characters to fewer glyphs (a ligature): its first glyph
            // at the first character, standing for them all.
            g.glyphIndex = static_cast<std::uint32_t>(m.glyphs[0]);
            g.byIndex = true;
            // The end is capped at this TextCode's last character, because `chars` holds no
            // others.
            g.text.assign(chars.begin() + static_cast<std::ptrdiff_t>(i),
                          chars.begin() + static_cast<std::ptrdiff_t>(std::min(chars.size(), i + m.codeCount)));
          } else {
            // Reached by the later characters of such a group, and by all of them when Glyphs is
            // empty; they add nothing to the list.
            covered = true;
          }
        }
        if (!covered) glyphs.push_back(g);
        // Deltas are used up by covered characters as well, so the index into them stays the
        // character's index. X = 10 with DeltaX "5 5" and four characters gives x = 10, 15, 20,
        // 20; the fourth is not placed, as no delta led to it.
        const bool hasX = i < dx.size(), hasY = i < dy.size();
        if (hasX) x += dx[i];
        if (hasY) y += dy[i];
        placed = hasX || hasY;
      }
    }
    return !glyphs.empty();
  }

  // The bytes' own signature decides; the Format attribute is often wrong or missing.
  void DrawImageObject(const XmlElement& unit) {
    const std::uint32_t id = IdAttribute(unit, "ResourceID");
    const OfdMediaResource* media = resources->FindMedia(id);
    if (!media || media->entry.empty()) {
      Missing(media ? media->named : "MultiMedia " + std::to_string(id));
      return;
    }
    // An image drawn before is the canvas's already: its file is not read again.
    const bool known = self.imagesDrawn_.count(media->entry) != 0;
    std::string bytes;
    const ZipStatus status = known ? ZipStatus::Ok : self.package_.ReadBytes(media->entry, bytes);
    // A file past the size bounds ends the drawing, while any other failure costs only this image.
    if (status == ZipStatus::TooLarge) {
      tooLarge = true;
      return;
    }
    if (status != ZipStatus::Ok) {
      Missing(media->named);
      return;
    }
    if (!EnterUnit(unit, true)) return;
    if (canvas.DrawImage(media->entry, bytes, NumberAttribute(unit, "Alpha", 255) / 255)) {
      // Recorded only after the canvas accepted the image, since a recorded entry is later passed
      // with empty bytes and must be found by its key.
      self.imagesDrawn_.insert(media->entry);
    } else {
      Missing(media->named);
    }
    canvas.Restore();
  }

  // A composite that refers to itself, directly or through others, is ended by the depth bound in
  // DrawUnits.
  void DrawComposite(const XmlElement& unit, const OfdDrawStyle& inherited) {
    const XmlElement* vector = resources->FindComposite(IdAttribute(unit, "ResourceID"));
    if (!vector) {
      Missing("CompositeGraphicUnit " + std::string(TextAttribute(unit, "ResourceID")));
      return;
    }
    if (!EnterUnit(unit, true)) return;
    // The unit's own space is the VectorG's Width × Height, stretched over the box.
    if (const XmlElement* content = vector->Child("Content")) DrawUnits(*content, inherited);
    canvas.Restore();
  }

  void DrawUnits(const XmlElement& container, const OfdDrawStyle& inherited) {
    // The outermost call runs at depth 1, so the 33rd nested one is refused. It takes back its own
    // increment, which keeps `depth` right for the callers still open.
    if (++depth > kMaxOfdDrawNesting) {
      tooLarge = true;
      --depth;
      return;
    }
    for (const XmlElement& unit : container.children) {
      // Checked before each unit so that a bound passed deep inside ends the loops at every outer
      // level as well.
      if (tooLarge) break;
      if (unit.name == "TextObject") DrawTextObject(unit, inherited);
      else if (unit.name == "PathObject") DrawPathObject(unit, inherited);
      else if (unit.name == "ImageObject") DrawImageObject(unit);
      else if (unit.name == "CompositeObject") DrawComposite(unit, inherited);
      else if (unit.name == "PageBlock") {
        // The block's CTM holds for its children alone, and its style becomes the one they
        // inherit.
        canvas.Save();
        OfdMatrix ctm;
        if (ParseMatrix(TextAttribute(unit, "CTM"), ctm)) canvas.Transform(ctm);
        DrawUnits(unit, UnitStyle(unit, inherited));
        canvas.Restore();
      }
    }
    --depth;
  }

  void DrawLayers(const XmlElement& page) {
    const XmlElement* content = page.Child("Content");
    if (!content) return;
    for (const XmlElement& layer : content->children) {
      if (layer.name != "Layer") continue;
      // Each layer starts from an empty style, so nothing carries over from one layer to the next.
      OfdDrawStyle style;
      if (const std::uint32_t id = IdAttribute(layer, "DrawParam")) ApplyDrawParam(*resources, id, style);
      DrawUnits(layer, style);
    }
  }
};

namespace {

// The tree must stay alive while its units are drawn, because styles point into it.
struct PageFile {
  XmlElement root;
  std::unique_ptr<OfdResourceScope> scope;
};

}  // namespace

// `index` must be below document_.pages.size(). Both early failures, an unreadable page and
// resources past the bounds, return before BeginPage, so the canvas then has no page begun.
OfdPageDrawer::Result OfdPageDrawer::DrawPage(std::size_t index, OfdCanvas& canvas,
                                              std::vector<std::string>& missing) {
  const OfdPage& page = document_.pages[index];
  Impl run{*this, canvas, missing, document_.resources.get(), std::string(EntryFolder(page.entry))};
  PageFile file;
  const ZipStatus status = page.entry.empty() ? ZipStatus::Missing : package_.ReadXml(page.entry, file.root);
  if (status == ZipStatus::TooLarge) return Result::TooLarge;
  if (status != ZipStatus::Ok) {
    run.Missing(page.named);
    return Result::PageMissing;
  }
  // The page's own resources, above the document's.
  file.scope = std::make_unique<OfdResourceScope>(document_.resources.get());
  for (const XmlElement& res : file.root.children) {
    if (res.name != "PageRes") continue;
    const std::string_view ref = TrimSpace(res.text);
    if (file.scope->AddFile(package_, run.pageFolder, ref, document_.documentFolder, missing) == ZipStatus::TooLarge) {
      return Result::TooLarge;
    }
  }
  run.resources = file.scope.get();

  OfdBox box = document_.physicalBox;
  if (const XmlElement* area = file.root.Child("Area")) {
    OfdBox own;
    const XmlElement* physical = area->Child("PhysicalBox");
    // The page's own box replaces the document's only when it parses and has a positive size.
    if (physical && ParseBox(physical->text, own) && own.w > 0 && own.h > 0) box = own;
  }
  canvas.BeginPage(box);
  canvas.Save();
  // Moves the box's corner to the origin: with a box at (10, 20), the page point (10, 20) lands on
  // (0, 0).
  canvas.Transform(Translation(-box.x, -box.y));

  // Templates: the page's Template elements, Background under, Foreground over.
  std::vector<std::pair<const XmlElement*, bool>> templates;
  for (const XmlElement& t : file.root.children) {
    // Any ZOrder other than "Foreground", or none, puts the template under the page.
    if (t.name == "Template") templates.push_back({&t, TextAttribute(t, "ZOrder") == "Foreground"});
  }
  std::vector<PageFile> templateFiles;
  auto drawTemplates = [&](bool foreground) {
    for (const auto& [t, isForeground] : templates) {
      if (isForeground != foreground) continue;
      const auto it = document_.templates.find(IdAttribute(*t, "TemplateID"));
      if (it == document_.templates.end()) {
        run.Missing("Template " + std::string(TextAttribute(*t, "TemplateID")));
        continue;
      }
      PageFile tpl;
      const ZipStatus s = package_.ReadXml(it->second, tpl.root);
      // Setting the flag makes DrawUnits skip the page's remaining units, though DrawPage itself
      // runs on to its closing Restore.
      if (s == ZipStatus::TooLarge) {
        run.tooLarge = true;
        return;
      }
      if (s != ZipStatus::Ok) {
        run.Missing(it->second);
        continue;
      }
      // A template is drawn as a page's layers, never its templates: no recursion.
      run.DrawLayers(tpl.root);
    }
  };
  drawTemplates(false);
  run.DrawLayers(file.root);
  drawTemplates(true);

  // Annotations of this page, then the seals of signatures on it.
  std::vector<OfdBox> stampAnnotations;
  if (const auto it = document_.annotations.find(page.id); it != document_.annotations.end()) {
    XmlElement annots;
    if (package_.ReadXml(it->second, annots) == ZipStatus::Ok) {
      for (const XmlElement& annot : annots.children) {
        // An annotation is shown unless Visible says otherwise.
        if (annot.name != "Annot" || !BoolAttribute(annot, "Visible", true)) continue;
        for (const XmlElement& appearance : annot.children) {
          if (appearance.name != "Appearance") continue;
          OfdBox where;
          if (!ParseBox(TextAttribute(appearance, "Boundary"), where)) continue;
          // Noted for the seal loop below, which compares these boxes with each stamp's boundary.
          if (TextAttribute(annot, "Type") == "Stamp") stampAnnotations.push_back(where);
          canvas.Save();
          canvas.Transform(Translation(where.x, where.y));
          run.DrawUnits(appearance, OfdDrawStyle{});
          canvas.Restore();
        }
      }
    } else {
      run.Missing(it->second);
    }
  }
  for (const OfdStamp& stamp : document_.stamps) {
    if (stamp.pageId != page.id || run.tooLarge) continue;
    // A seal also written as a Stamp annotation at the same place is drawn once.
    bool drawn = false;
    for (const OfdBox& b : stampAnnotations) drawn = drawn || SameBox(b, stamp.boundary);
    // A stamp that names neither file, or a drawer without a sealReader_, is passed over without
    // an entry in `missing`.
    if (drawn || (stamp.signedValue.empty() && stamp.sealFile.empty()) || !sealReader_) continue;
    // The seal inside the signature's value, else in its separate file.
    OfdSealPicture picture;
    std::string source;
    // `source` is set only when an entry was both read and understood, so an empty one afterwards
    // means failure. It also serves as the image's key on the canvas.
    for (const std::string* entry : {&stamp.signedValue, &stamp.sealFile}) {
      std::string der;
      if (entry->empty() || package_.ReadBytes(*entry, der) != ZipStatus::Ok || !sealReader_(der, picture)) continue;
      source = *entry;
      break;
    }
    if (source.empty()) {
      run.Missing(stamp.signedValue.empty() ? stamp.sealFile : stamp.signedValue);
      continue;
    }
    canvas.Save();
    canvas.Transform(Translation(stamp.boundary.x, stamp.boundary.y));
    if (picture.type == "ofd") {
      ZipPackage zip;
      // With the bound at 2, a drawer whose sealNesting_ is 0 may open one inner package, and the
      // drawer of that package (1 + 1 >= 2) may not open another.
      if (sealNesting_ + 1 >= kMaxOfdSealNesting || zip.Open(picture.data) != ZipStatus::Ok) {
        run.Missing(source);
      } else {
        OfdPackage inner(zip);
        OfdDocument sealDocument;
        if (LoadOfdDocument(inner, sealDocument) == OfdStatus::Ok) {
          OfdPageDrawer nested(inner, sealDocument, sealReader_, sealNesting_ + 1);
          // The nested drawer lists its missing parts in the same `missing`. Only TooLarge is
          // passed on; a seal whose page cannot be read leaves the rest of the page as it was.
          if (nested.DrawFirstPageInto(stamp.boundary.w, stamp.boundary.h, canvas, missing) == Result::TooLarge) {
            run.tooLarge = true;
          }
        } else {
          run.Missing(source);
        }
      }
    } else {
      // Stretches the unit square over the stamp's box, so a box 40 wide and 30 high shows the
      // picture at 40 by 30.
      canvas.Transform({stamp.boundary.w, 0, 0, stamp.boundary.h, 0, 0});
      if (!canvas.DrawImage(source, picture.data, 1)) run.Missing(source);
    }
    canvas.Restore();
  }
  canvas.Restore();
  return run.tooLarge ? Result::TooLarge : Result::Drawn;
}

namespace {

// Draws a nested document's page into (0, 0, w, h) of the canvas underneath:
// the page's box scaled to fit, its images under keys of their own.
class FittedCanvas : public OfdCanvas {
 public:
  FittedCanvas(OfdCanvas& inner, double w, double h, std::string keyPrefix)
      : inner_(inner), w_(w), h_(h), prefix_(std::move(keyPrefix)) {}
  // No new page is begun underneath; the page's box is only scaled to the target, so a box 80 wide
  // in a width of 40 is halved. DrawPage calls this before its own Save, so the scale lasts until
  // the caller restores the state it saved around the seal.
  void BeginPage(const OfdBox& box) override {
    inner_.Transform({w_ / box.w, 0, 0, h_ / box.h, 0, 0});
  }
  void Save() override { inner_.Save(); }
  void Restore() override { inner_.Restore(); }
  void Transform(const OfdMatrix& m) override { inner_.Transform(m); }
  void Clip(const OfdPath& path, bool evenOdd) override { inner_.Clip(path, evenOdd); }
  void DrawPath(const OfdPath& path, const OfdColour* fill, const OfdColour* stroke, const OfdStrokeStyle& style,
                bool evenOdd) override {
    inner_.DrawPath(path, fill, stroke, style, evenOdd);
  }
  // The prefix keeps an entry of the nested package apart from one of the same name in the outer
  // document.
  bool DrawImage(const std::string& key, std::string_view bytes, double alpha) override {
    return inner_.DrawImage(prefix_ + key, bytes, alpha);
  }
  void DrawText(const OfdTextStyle& style, const std::vector<OfdGlyph>& glyphs) override {
    inner_.DrawText(style, glyphs);
  }
  void BeginPattern(const OfdPatternCell& cell) override { inner_.BeginPattern(cell); }
  int EndPattern() override { return inner_.EndPattern(); }

 private:
  // Held by reference: the canvas underneath must outlive this wrapper.
  OfdCanvas& inner_;
  double w_, h_;
  std::string prefix_;
};

}  // namespace

OfdPageDrawer::Result OfdPageDrawer::DrawFirstPageInto(double w, double h, OfdCanvas& canvas,
                                                       std::vector<std::string>& missing) {
  // Refuses an empty or NaN target before the scale is worked out from it.
  if (!(w > 0) || !(h > 0)) return Result::PageMissing;
  FittedCanvas fitted(canvas, w, h, "seal" + std::to_string(sealNesting_) + ":" + std::to_string(++fitted_) + ":");
  return DrawPage(0, fitted, missing);
}
