// The PDF objects of one font drawn by the OFD converter: a Type0 font with
// Identity-H over a CID font whose CIDs are the glyph ids of the whole font
// program (the CIDs of a CID-keyed CFF one), or over the standard Chinese
// font whose codes are UTF-16.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ofd/ofd_fonts.h"

class SfntFont;

// The glyphs drawn, each with the advance written into /W and the text it
// stands for in ToUnicode.
struct UsedGlyph {
  std::uint16_t glyph = 0;  // its id in the program (the map's key is its CID)
  double advance = 0;
  std::u32string text;
};

struct EmbeddedFontPlan {
  std::int32_t type0Number = 0;
  const SfntFont* face = nullptr;  // metrics and names
  std::string program;             // a single-face font program (subset or whole)
  bool cff = false;                // FontFile3/OpenType under a CIDFontType0, else FontFile2
  bool serif = false;
  std::map<std::uint16_t, UsedGlyph> glyphs;  // by CID
  // A CID-keyed CFF program: its bare CFF table, embedded in place of the
  // OpenType program (FontFile3 /CIDFontType0C), whose charset readers follow.
  std::string bareCff;
  // TrueType only: the CIDToGIDMap stream's data when the subsetter
  // renumbered the glyphs, else empty (Identity).
  std::string cidToGid;
};

// Appends the objects (Type0 under its number, then the others under fresh
// numbers from `newNumber`).
void WriteEmbeddedFontObjects(const EmbeddedFontPlan& plan, const std::function<std::int32_t()>& newNumber,
                              std::vector<PdfFontObject>& out);

// The standard font: codes are the UTF-16 of the characters drawn; every
// glyph one em wide.
void WriteStandardFontObjects(std::int32_t type0Number, const std::map<std::u16string, std::u32string>& codes,
                              const std::function<std::int32_t()>& newNumber, std::vector<PdfFontObject>& out);

// The subset tag ("ABCDEF+") for a set of glyphs: the same glyphs give the
// same tag, so the output depends only on the input.
std::string SubsetTag(const std::map<std::uint16_t, UsedGlyph>& glyphs, std::string_view name);
