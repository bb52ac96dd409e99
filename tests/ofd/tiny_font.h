// Small TrueType fonts built in code for the font tests: one square glyph per
// character, each a given advance wide, 2048 units to the em.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fonttest {

struct TinyGlyph {
  char32_t character = 0;  // 0: the glyph is in no cmap (reached by its id only)
  std::uint16_t advance = 1024;
};

using Tables = std::map<std::string, std::string>;  // tag -> table bytes

// The tables of a font whose glyph 0 is .notdef and glyph i+1 is glyphs[i].
// Without `cmap` the font has no cmap table at all.
Tables TinyFontTables(const std::vector<TinyGlyph>& glyphs, const std::string& postScriptName, bool cmap = true);

// `tables` with CFF outlines in place of glyf and loca: a CID-keyed CFF
// table whose charset gives glyph i the CID cids[i-1]. It holds no charstrings:
// enough for what the PDF side reads, not for drawing.
void MakeCidKeyedCff(Tables& tables, const std::vector<std::uint16_t>& cids);

// A single font file, or a collection of several faces.
std::string SfntFile(const Tables& tables);
std::string CollectionFile(const std::vector<Tables>& faces);

}  // namespace fonttest
