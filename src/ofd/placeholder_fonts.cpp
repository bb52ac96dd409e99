// Temporary: the standard Chinese font for every character, until the font module lands.
#include "ofd/ofd_fonts.h"
#include "ofd/ses_seal.h"

// One Type0 object serves all fonts. Its number stays 0 until a character is encoded, and so also
// tells whether the font is needed.
struct OfdFonts::State {
  std::function<std::int32_t()> next;
  std::int32_t object = 0;
};

OfdFonts::OfdFonts(std::function<std::int32_t()> newObjectNumber) : state_(std::make_unique<State>()) {
  state_->next = std::move(newObjectNumber);
}
OfdFonts::~OfdFonts() = default;
int OfdFonts::Add(const OfdFontRequest&) { return 0; }
PdfGlyph OfdFonts::Encode(int, char32_t c) {
  // The number is drawn on first use, so a document without text takes none and WriteObjects
  // returns nothing.
  if (state_->object == 0) state_->object = state_->next();
  PdfGlyph g;
  // A code is one UTF-16 unit, so characters beyond the BMP are drawn as a question mark.
  const char16_t u = c > 0xFFFF ? u'?' : static_cast<char16_t>(c);
  // High byte first: U+4E2D is 4E 2D.
  g.code = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
  g.advance = c < 0x80 ? 500 : 1000;
  return g;
}
// The glyph id is ignored and the text encoded instead; empty text draws nothing.
std::vector<PdfGlyph> OfdFonts::EncodeGlyphId(int font, std::uint16_t, std::u32string_view text) {
  std::vector<PdfGlyph> out;
  for (char32_t c : text) out.push_back(Encode(font, c));
  return out;
}
std::string OfdFonts::ResourceName(int) const { return "F1"; }
std::int32_t OfdFonts::ObjectNumber(int) const { return state_->object; }
PdfFontRoad OfdFonts::Road(int) const { return PdfFontRoad::Standard; }
bool OfdFonts::FaceIsBold(int) const { return false; }
bool OfdFonts::FaceIsItalic(int) const { return false; }
std::vector<PdfFontObject> OfdFonts::WriteObjects() {
  if (state_->object == 0) return {};
  // Each call draws a new number for the CID font, while the Type0 number stays.
  const std::int32_t cid = state_->next();
  return {{state_->object, "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H "
                           "/DescendantFonts [" + std::to_string(cid) + " 0 R] >>"},
          {cid, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << /Registry (Adobe) "
                "/Ordering (GB1) /Supplement 2 >> /DW 1000 >>"}};
}
SesStatus ReadSesSeal(std::string_view, SesSeal&) { return SesStatus::NoPicture; }
