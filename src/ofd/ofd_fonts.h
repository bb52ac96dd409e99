// The fonts of one PDF made from an OFD document. Each OFD font is registered
// once; the drawing code then asks, glyph by glyph, which PDF font to select,
// the bytes to write in the content string and the glyph's advance. Glyph
// positions come from the document, so the drawing code places every glyph
// itself and the advance serves only where the document gives none.
//
// Every PDF font is a Type0 font with Identity-H over a CID font (the code is
// the CID, two bytes: the glyph id of a TrueType program, the CID of a
// CID-keyed CFF one), with its widths and a ToUnicode map so that text can be
// found and copied. Roads, in order, each logged when chosen:
//   embedded: the package's own TrueType/OpenType (collections by face index),
//     subset when large;
//   system: the installed face that matches the family (or the generic face
//     for it), embedded as a subset;
//   standard: the PDF format's non-embedded Chinese font (STSong-Light,
//     Adobe-GB1, UniGB-UTF16-H), for characters no font above has.
// A character the chosen font lacks goes to the next road on its own, so one
// OFD font may draw through more than one PDF font.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OfdFontRequest {
  std::string embedded;       // the FontFile's bytes, or empty when only named
  std::u16string fontName;    // FontName
  std::u16string familyName;  // FamilyName, or empty
  bool bold = false;
  bool italic = false;
  bool serif = false;         // the Serif attribute (a hint for the generic face)
  bool fixedWidth = false;
};

enum class PdfFontRoad { Embedded, System, Standard };

// One glyph as drawn: select the PDF font `pdfFont` (its resource name by
// ResourceName), write `code` inside a string, advance by `advance` / 1000 of
// the font size when the document gives no position.
struct PdfGlyph {
  int pdfFont = 0;
  std::string code;   // big-endian: two bytes (a glyph id, or a UTF-16 unit), four for a UTF-16 pair
  double advance = 0; // 1/1000 em
};

// One object of the fonts, written by the project's object writer: `body` is
// what goes between "N 0 obj\n" and "\nendobj" (a dictionary, or a stream's
// dictionary and data).
struct PdfFontObject {
  std::int32_t number = 0;
  std::string body;
};

class OfdFonts {
 public:
  // `newObjectNumber` gives a fresh object number each call; a PDF font's
  // Type0 object takes its number when the font is first used, the other
  // objects theirs in WriteObjects.
  explicit OfdFonts(std::function<std::int32_t()> newObjectNumber);
  ~OfdFonts();
  OfdFonts(const OfdFonts&) = delete;
  OfdFonts& operator=(const OfdFonts&) = delete;

  // Registers an OFD font and returns its handle (0, 1, ...). An embedded font
  // whose bytes are no usable font is logged and drawn as if only named.
  int Add(const OfdFontRequest& request);

  // The glyph for Unicode scalar `character` in OFD font `font` (a handle of
  // Add). Always gives a glyph: the last road draws any character.
  PdfGlyph Encode(int font, char32_t character);

  // A glyph by its id in the embedded font (a CGTransform's Glyphs), standing
  // for `text` (the characters it replaces, for ToUnicode). When the font has
  // no embedded program, or the id is out of its range, each character of
  // `text` is drawn by Encode instead: the result then holds one glyph per
  // character.
  std::vector<PdfGlyph> EncodeGlyphId(int font, std::uint16_t glyphId, std::u32string_view text);

  // What the drawing code needs of a PDF font named in a PdfGlyph.
  std::string ResourceName(int pdfFont) const;      // "F1", "F2" ...: unique within the set
  std::int32_t ObjectNumber(int pdfFont) const;     // its Type0 object
  PdfFontRoad Road(int pdfFont) const;
  // Whether the face drawn is itself bold / italic; when the OFD asks for
  // more, the drawing code simulates it (stroke, skew).
  bool FaceIsBold(int pdfFont) const;
  bool FaceIsItalic(int pdfFont) const;

  // The objects of every PDF font used, subset to the glyphs used. Call once,
  // after the last Encode.
  std::vector<PdfFontObject> WriteObjects();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
