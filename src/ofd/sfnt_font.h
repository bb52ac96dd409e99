// What a PDF font needs to know of one face of a TrueType or OpenType font
// program (or of a collection): glyph ids by character, advances, metrics,
// the PostScript name and whether its outlines are CFF. Reading only; every
// offset is checked against the bytes, and a table that does not fit is
// treated as missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SfntFont {
 public:
  // False when `bytes` hold no sfnt face `faceIndex` with the tables a PDF
  // font needs (head, maxp, and glyf or CFF outlines). `bytes` must outlive
  // the font.
  bool Open(std::string_view bytes, std::uint32_t faceIndex);

  // The glyph of `character` by the face's Unicode cmap, 0 when it has none.
  std::uint16_t GlyphOf(char32_t character) const;
  // The code a PDF CID font selects glyph `glyph` by: its CID in a CID-keyed
  // CFF program (readers map CIDs through the program's charset), else the
  // glyph id itself.
  std::uint16_t CidOf(std::uint16_t glyph) const;
  // The advance of glyph `glyph` in 1/1000 em; 1000 when the program has no
  // horizontal metrics.
  double Advance(std::uint16_t glyph) const;

  std::uint16_t glyphCount() const { return glyphCount_; }
  bool cff() const { return cff_; }
  bool cidKeyed() const { return !cids_.empty(); }  // a CFF program that names glyphs by CID
  std::string_view cffTable() const;  // the bare CFF program, empty for TrueType outlines
  bool collection() const { return collection_; }
  const std::string& postScriptName() const { return postScriptName_; }
  // Metrics in 1/1000 em.
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  double capHeight() const { return capHeight_; }
  const double* bbox() const { return bbox_; }
  double italicAngle() const { return italicAngle_; }
  bool fixedPitch() const { return fixedPitch_; }
  bool boldStyle() const { return bold_; }
  bool italicStyle() const { return italic_; }

 private:
  std::string_view Table(std::uint32_t tag) const;
  void ReadCmap(std::string_view cmap);
  void ReadName(std::string_view name);
  void ReadCidCharset(std::string_view cff);

  std::string_view bytes_;
  std::uint32_t directory_ = 0;
  bool collection_ = false;
  bool cff_ = false;
  std::uint16_t glyphCount_ = 0;
  double unitsPerEm_ = 1000;
  std::string_view hmtx_;
  std::uint16_t metricCount_ = 0;
  std::string_view cmap_;    // the chosen subtable
  std::uint16_t cmapFormat_ = 0;
  bool symbol_ = false;
  std::string postScriptName_;
  std::vector<std::uint16_t> cids_;  // by glyph id, for a CID-keyed CFF program
  double ascent_ = 0, descent_ = 0, capHeight_ = 0, italicAngle_ = 0;
  double bbox_[4] = {0, 0, 0, 0};
  bool fixedPitch_ = false, bold_ = false, italic_ = false;
};

// Face `faceIndex` of a collection as a font program of its own: its table
// directory and tables, four-byte aligned. Empty when `bytes` hold no such
// face or a table does not fit.
std::string ExtractSfntFace(std::string_view bytes, std::uint32_t faceIndex);
