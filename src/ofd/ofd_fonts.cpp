#include "ofd/ofd_fonts.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/text.h"
#include "ofd/font_family.h"
#include "ofd/pdf_font_objects.h"
#include "ofd/sfnt_font.h"
#include "ofd/system_faces.h"
#include "pdf/log/diagnostic_log.h"
#include "platform/fonts.h"

namespace {

// A font program at most this large is embedded whole when it comes with the
// document (producers mostly embed subsets already); larger ones, collections
// and every system font are subset.
constexpr std::size_t kEmbedWholeBelow = 64 * 1024;
// A system face the platform cannot subset is embedded whole only up to
// this size; beyond it the next road draws its characters.
constexpr std::size_t kEmbedWholeSystemBelow = 4 * 1024 * 1024;

struct PdfFont {
  PdfFontRoad road = PdfFontRoad::Standard;
  std::shared_ptr<const std::string> bytes;  // the face views them: they stay in place
  std::uint32_t faceIndex = 0;
  SfntFont face;
  std::u16string name;
  bool bold = false, italic = false, serif = false;
  std::int32_t number = 0;                          // Type0, taken at first use
  std::map<std::uint16_t, UsedGlyph> glyphs;        // embedded and system roads, by CID
  std::map<std::u16string, std::u32string> codes;   // standard road
};

struct OfdFont {
  OfdFontRequest request;
  std::u16string label;            // the name the log shows
  std::vector<int> chain;          // PDF fonts tried in order; the standard font last
  bool systemLooked = false;
  int embedded = -1;               // the PDF font of the package's own program
  std::vector<int> logged;         // the PDF fonts it has drawn with so far
};

std::u16string Utf16Of(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

std::u16string Decimal(std::size_t value) { return AsciiToUtf16(std::to_string(value)); }

// A CIDToGIDMap stream's data for glyphs renumbered by the subsetter: two
// bytes a CID, up to the highest used. Empty when nothing moved.
std::string CidToGidMap(const std::map<std::uint16_t, UsedGlyph>& glyphs, const std::vector<std::uint16_t>& newIds) {
  bool moved = false;
  std::size_t i = 0;
  for (const auto& entry : glyphs) moved = moved || newIds[i++] != entry.first;
  if (!moved || glyphs.empty()) return {};
  std::string map(2 * (std::size_t(glyphs.rbegin()->first) + 1), '\0');
  i = 0;
  for (const auto& entry : glyphs) {
    map[2 * std::size_t(entry.first)] = static_cast<char>(newIds[i] >> 8);
    map[2 * std::size_t(entry.first) + 1] = static_cast<char>(newIds[i] & 0xFF);
    ++i;
  }
  return map;
}

}  // namespace

struct OfdFonts::State {
  std::function<std::int32_t()> newNumber;
  std::vector<PdfFont> pdfFonts;
  std::vector<OfdFont> ofdFonts;
  int standard = -1;
  // The PDF font of each system face met (-1: not usable).
  std::map<const SystemFace*, int> systemFaces;

  int Standard() {
    if (standard < 0) {
      standard = static_cast<int>(pdfFonts.size());
      pdfFonts.emplace_back();
      pdfFonts.back().name = u"STSong-Light";
    }
    return standard;
  }

  int SystemPdfFont(const platform::SystemFontQuery& query) {
    std::shared_ptr<const SystemFace> found = FindSystemFace(query);
    if (!found) return -1;
    auto known = systemFaces.find(found.get());
    if (known != systemFaces.end()) return known->second;
    int result = -1;
    PdfFont font;
    font.road = PdfFontRoad::System;
    font.bytes = found->bytes;
    font.faceIndex = found->faceIndex;
    font.name = found->name;
    font.serif = query.generic == platform::FontGeneric::Serif;
    if (!found->subsettable && found->bytes->size() > kEmbedWholeSystemBelow) {
      // Embedding it whole would make every document megabytes larger.
      LogDebugDiagnostic(u"[dbg] OFD字体：系统字体 %s 无法取子集（%s 字节），不用\n", found->name,
                         Decimal(found->bytes->size()));
    } else if (font.face.Open(*font.bytes, font.faceIndex)) {
      font.bold = found->bold || font.face.boldStyle();
      font.italic = found->italic || font.face.italicStyle();
      result = static_cast<int>(pdfFonts.size());
      pdfFonts.push_back(std::move(font));
    } else {
      LogDebugDiagnostic(u"[dbg] OFD字体：系统字体 %s 无法读取\n", found->name);
    }
    systemFaces[found.get()] = result;
    return result;
  }

  // Adds the system faces for `font` to its chain, before the standard font.
  void LookUpSystem(OfdFont& font) {
    font.systemLooked = true;
    const OfdFontRequest& r = font.request;
    // The family names the face, unless only the font's own name is one the
    // system knows (FontName="宋体" FamilyName="Song").
    std::u16string_view name = r.familyName.empty() || (IsKnownFontName(r.fontName) && !IsKnownFontName(r.familyName))
                                   ? std::u16string_view(r.fontName)
                                   : std::u16string_view(r.familyName);
    platform::SystemFontQuery query = QueryForFontName(name, r.serif, r.fixedWidth, r.bold, r.italic);
    std::vector<int> found;
    int primary = SystemPdfFont(query);
    if (primary >= 0) found.push_back(primary);
    // Chinese text in a Latin font, or a Chinese face missing a character:
    // the generic Chinese face of the same kind.
    platform::SystemFontQuery chinese = query;
    chinese.family.clear();
    chinese.chinese = true;
    if (chinese.generic == platform::FontGeneric::Monospace) chinese.generic = platform::FontGeneric::Serif;
    int fallback = SystemPdfFont(chinese);
    if (fallback >= 0 && fallback != primary) found.push_back(fallback);
    font.chain.insert(font.chain.end() - 1, found.begin(), found.end());
  }

  // Numbers the PDF font at its first use, and logs each road an OFD font
  // takes the first time it takes it.
  void Use(int pdfFont, OfdFont& from) {
    PdfFont& font = pdfFonts[static_cast<std::size_t>(pdfFont)];
    if (font.number == 0) font.number = newNumber();
    if (std::find(from.logged.begin(), from.logged.end(), pdfFont) != from.logged.end()) return;
    from.logged.push_back(pdfFont);
    const char16_t* road = font.road == PdfFontRoad::Embedded ? u"嵌入字体"
                           : font.road == PdfFontRoad::System ? u"系统字体"
                                                              : u"标准字体（不嵌入）";
    LogDebugDiagnostic(u"[dbg] OFD字体 %s：%s %s\n", from.label, road, font.name);
  }

  PdfGlyph Glyph(int pdfFont, std::uint16_t glyph, std::u32string_view text) {
    PdfFont& font = pdfFonts[static_cast<std::size_t>(pdfFont)];
    std::uint16_t cid = font.face.CidOf(glyph);
    UsedGlyph& used = font.glyphs[cid];
    used.glyph = glyph;
    used.advance = font.face.Advance(glyph);
    if (used.text.empty()) used.text = std::u32string(text);
    PdfGlyph out;
    out.pdfFont = pdfFont;
    out.code = {static_cast<char>(cid >> 8), static_cast<char>(cid & 0xFF)};
    out.advance = used.advance;
    return out;
  }
};

OfdFonts::OfdFonts(std::function<std::int32_t()> newObjectNumber) : state_(std::make_unique<State>()) {
  state_->newNumber = std::move(newObjectNumber);
}

OfdFonts::~OfdFonts() = default;

int OfdFonts::Add(const OfdFontRequest& request) {
  State& s = *state_;
  OfdFont font;
  font.request = request;
  font.label = request.fontName.empty() ? request.familyName : request.fontName;
  if (!request.embedded.empty()) {
    PdfFont program;
    program.road = PdfFontRoad::Embedded;
    program.bytes = std::make_shared<const std::string>(request.embedded);
    program.name = font.label;
    program.serif = request.serif;
    if (program.face.Open(*program.bytes, 0)) {
      program.bold = program.face.boldStyle();
      program.italic = program.face.italicStyle();
      font.embedded = static_cast<int>(s.pdfFonts.size());
      font.chain.push_back(font.embedded);
      s.pdfFonts.push_back(std::move(program));
    } else {
      LogDebugDiagnostic(u"[dbg] OFD字体 %s：所附字体文件无法读取（%s 字节），改用系统字体\n", font.label,
                         Decimal(request.embedded.size()));
    }
  }
  font.chain.push_back(s.Standard());
  s.ofdFonts.push_back(std::move(font));
  return static_cast<int>(s.ofdFonts.size() - 1);
}

PdfGlyph OfdFonts::Encode(int handle, char32_t character) {
  State& s = *state_;
  OfdFont& font = s.ofdFonts.at(static_cast<std::size_t>(handle));
  for (std::size_t i = 0;; ++i) {
    if (i + 1 == font.chain.size() && !font.systemLooked) s.LookUpSystem(font);
    int candidate = font.chain[i];
    PdfFont& pdfFont = s.pdfFonts[static_cast<std::size_t>(candidate)];
    if (pdfFont.road == PdfFontRoad::Standard) break;
    std::uint16_t glyph = pdfFont.face.GlyphOf(character);
    if (glyph != 0) {
      s.Use(candidate, font);
      return s.Glyph(candidate, glyph, std::u32string_view(&character, 1));
    }
  }
  int standard = s.Standard();
  s.Use(standard, font);
  std::u16string code = Utf16Of(character > 0x10FFFF || (character >= 0xD800 && character < 0xE000) ? 0xFFFD
                                                                                                     : character);
  s.pdfFonts[static_cast<std::size_t>(standard)].codes.emplace(code, std::u32string(1, character));
  PdfGlyph out;
  out.pdfFont = standard;
  for (char16_t unit : code) {
    out.code += static_cast<char>(unit >> 8);
    out.code += static_cast<char>(unit & 0xFF);
  }
  out.advance = 1000;
  return out;
}

std::vector<PdfGlyph> OfdFonts::EncodeGlyphId(int handle, std::uint16_t glyphId, std::u32string_view text) {
  State& s = *state_;
  OfdFont& font = s.ofdFonts.at(static_cast<std::size_t>(handle));
  if (font.embedded >= 0 && glyphId < s.pdfFonts[static_cast<std::size_t>(font.embedded)].face.glyphCount()) {
    s.Use(font.embedded, font);
    return {s.Glyph(font.embedded, glyphId, text)};
  }
  std::vector<PdfGlyph> glyphs;
  for (char32_t c : text) glyphs.push_back(Encode(handle, c));
  return glyphs;
}

std::string OfdFonts::ResourceName(int pdfFont) const {
  std::string name = "F";
  name += std::to_string(pdfFont + 1);
  return name;
}

std::int32_t OfdFonts::ObjectNumber(int pdfFont) const {
  return state_->pdfFonts.at(static_cast<std::size_t>(pdfFont)).number;
}

PdfFontRoad OfdFonts::Road(int pdfFont) const { return state_->pdfFonts.at(static_cast<std::size_t>(pdfFont)).road; }

bool OfdFonts::FaceIsBold(int pdfFont) const { return state_->pdfFonts.at(static_cast<std::size_t>(pdfFont)).bold; }

bool OfdFonts::FaceIsItalic(int pdfFont) const {
  return state_->pdfFonts.at(static_cast<std::size_t>(pdfFont)).italic;
}

std::vector<PdfFontObject> OfdFonts::WriteObjects() {
  State& s = *state_;
  std::vector<PdfFontObject> objects;
  for (PdfFont& font : s.pdfFonts) {
    if (font.number == 0) continue;
    if (font.road == PdfFontRoad::Standard) {
      WriteStandardFontObjects(font.number, font.codes, s.newNumber, objects);
      continue;
    }
    EmbeddedFontPlan plan;
    plan.type0Number = font.number;
    plan.face = &font.face;
    plan.cff = font.face.cff();
    plan.serif = font.serif;
    plan.glyphs = font.glyphs;
    const std::string& bytes = *font.bytes;
    bool subset = font.road == PdfFontRoad::System || font.face.collection() || bytes.size() >= kEmbedWholeBelow;
    if (subset) {
      std::vector<std::uint16_t> ids, newIds;
      for (const auto& entry : font.glyphs) ids.push_back(entry.second.glyph);
      // A TrueType program may be renumbered (CIDToGIDMap follows), a
      // CID-keyed CFF one too: its charset keeps the CIDs, which readers
      // follow in a bare CFF program. In any other CFF program the CID is the
      // glyph id, so ids stay.
      bool keepIds = font.face.cff() && !font.face.cidKeyed();
      if (platform::SubsetFont(bytes, font.faceIndex, ids, keepIds, plan.program, newIds)) {
        if (!plan.cff) plan.cidToGid = CidToGidMap(font.glyphs, newIds);
        SfntFont subset;
        if (font.face.cidKeyed() && subset.Open(plan.program, 0) && subset.cidKeyed())
          plan.bareCff = std::string(subset.cffTable());
        LogDebugDiagnostic(u"[dbg] OFD字体 %s：子集 %s 个字形，%s 字节（原 %s 字节）\n", font.name,
                           Decimal(ids.size()), Decimal(plan.program.size()), Decimal(bytes.size()));
      } else {
        LogDebugDiagnostic(u"[dbg] OFD字体 %s：无法取子集，整体嵌入\n", font.name);
      }
    }
    if (plan.program.empty()) plan.program = font.face.collection() ? ExtractSfntFace(bytes, font.faceIndex) : bytes;
    // Unsubset, the glyph ids of a CID-keyed program are its CIDs only when
    // its charset says so; its bare CFF program is selected by CID anyway.
    if (plan.bareCff.empty() && font.face.cidKeyed()) plan.bareCff = std::string(font.face.cffTable());
    WriteEmbeddedFontObjects(plan, s.newNumber, objects);
  }
  return objects;
}
