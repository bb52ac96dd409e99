// The font seam: a system font by family, and subsetting a font program with
// the platform's own subsetter. Windows: GDI's GetFontData and fontsub.dll's
// CreateFontPackage; Linux: fontconfig and HarfBuzz's hb-subset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kind of face to fall back on when the family itself is not installed.
enum class FontGeneric { Serif, SansSerif, Monospace };

struct SystemFontQuery {
  std::u16string family;  // as the document names it: 宋体, SimSun, Arial ...
  FontGeneric generic = FontGeneric::Serif;
  bool chinese = false;   // prefer faces with Chinese glyphs (fontconfig's lang zh-cn)
  bool bold = false;
  bool italic = false;
};

struct SystemFont {
  std::string bytes;            // the whole font file (a collection stays whole)
  std::uint32_t faceIndex = 0;  // the face within a collection (.ttc), else 0
  std::u16string name;          // the face's family as the system names it, for the log
  bool bold = false;            // what the face itself is: the caller simulates the rest
  bool italic = false;
};

// The installed face that best answers `query`, or false when the system has
// none at all (or the file cannot be read). The face may be of another family:
// the caller checks that it holds the glyphs it needs.
bool FindSystemFont(const SystemFontQuery& query, SystemFont& out);

// A font program holding at least the glyphs `glyphIds` (and glyph 0) of face
// `faceIndex` of `font`, as a single face. With `keepIds` every kept glyph
// stays at its original index; without, the subsetter may renumber them (a
// CID-keyed CFF program keeps its CIDs either way). `newIds` receives the
// index in the result of each of `glyphIds`, in their order. False when the
// platform's subsetter refuses the font; `out` then holds nothing.
// Windows keeps every index and writes TrueType only (a CFF font is refused).
bool SubsetFont(std::string_view font, std::uint32_t faceIndex, const std::vector<std::uint16_t>& glyphIds,
                bool keepIds, std::string& out, std::vector<std::uint16_t>& newIds);

}  // namespace platform
