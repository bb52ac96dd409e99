// OFD fonts as PDF fonts: faces read from font programs built in the test,
// each road (embedded, system, standard) chosen where it should be, and the
// objects written for it: widths, ToUnicode, the program embedded whole or as
// a single-face subset that keeps glyph ids.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "ofd/font_family.h"
#include "ofd/ofd_fonts.h"
#include "ofd/sfnt_font.h"
#include "ofd/tiny_font.h"
#include "platform/fonts.h"
#include "support/diagnostic_fixture.h"

namespace {

using fonttest::TinyGlyph;

// Glyph ids follow the list from 1, since glyph 0 is the missing glyph: A is 1, 中 is 2, U+20000 is
// 3. The last entry has no character, so glyph 4 can be reached by id alone. Advances are in 2048
// units to the em, which PDF widths scale to 1000: 1024 becomes 500, 2048 becomes 1000, 512
// becomes 250, 1536 becomes 750.
const std::vector<TinyGlyph> kGlyphs = {{U'A', 1024}, {U'中', 2048}, {U'\U00020000', 512}, {0, 1536}};

// Without the cmap no character leads to a glyph and the program can be drawn by glyph id alone.
// The PostScript name is TinyTest either way.
std::string TinyFont(bool cmap = true) { return fonttest::SfntFile(fonttest::TinyFontTables(kGlyphs, "TinyTest", cmap)); }

// The written objects by number, and their parts.
struct Written {
  std::vector<PdfFontObject> objects;

  // Returns the first match in written order, as a pointer into `objects`. Stream bytes are left
  // out of the search, so compressed data cannot match by chance.
  const PdfFontObject* Find(std::string_view text) const {
    for (const PdfFontObject& o : objects)
      if (Dict(o).find(text) != std::string::npos) return &o;
    return nullptr;
  }
  // Cuts a stream object before the closing >> of its dictionary. An object without a stream gives
  // npos, so its whole body is returned.
  static std::string Dict(const PdfFontObject& o) { return o.body.substr(0, o.body.find(">>\nstream\n")); }
  // Inflates the stream. An object without one gives an empty string, and a failure gives a text
  // in parentheses that a comparison with real data will show.
  static std::string Data(const PdfFontObject& o) {
    std::size_t start = o.body.find(">>\nstream\n");
    if (start == std::string::npos) return {};
    // The marker is 10 bytes long: two brackets, a line feed, the six letters of stream and
    // another line feed.
    start += 10;
    // Searched from the end, because the compressed bytes may themselves contain the word.
    std::string packed = o.body.substr(start, o.body.rfind("\nendstream") - start);
    // Room for 64 MiB; a stream that inflates to more makes uncompress fail. The string is cut to
    // the real size afterwards.
    std::string out(64 << 20, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
      return "(not inflated)";
    out.resize(size);
    return out;
  }
  // The data of the stream a key of the object holding `text` refers to.
  std::string Referenced(std::string_view text, std::string_view key) const {
    const PdfFontObject* holder = Find(text);
    if (holder == nullptr) return "(no holder)";
    std::string dict = Dict(*holder);
    // The trailing space makes the key match whole: FontFile does not find FontFile2.
    std::size_t at = dict.find(std::string("/") + std::string(key) + " ");
    if (at == std::string::npos) return "(no key)";
    // Skips the slash, the key and the space, then reads up to the next space: "/ToUnicode 12 0 R"
    // gives 12. A name as value, such as /Identity, reads as 0, which is no object's number here
    // since numbering starts at 10.
    int number = std::atoi(dict.c_str() + at + key.size() + 2);
    for (const PdfFontObject& o : objects)
      if (o.number == number) return Data(o);
    return "(no object)";
  }
};

// Registers a font that comes with its program.
int AddEmbedded(OfdFonts& fonts, std::string program, std::u16string name = {}) {
  OfdFontRequest request;
  request.embedded = std::move(program);
  request.fontName = std::move(name);
  return fonts.Add(request);
}

// Hands out object numbers from 10 upwards. The function keeps a pointer to this struct, so the
// struct must stay in place and outlive the OfdFonts that calls it; the tests declare it first for
// that reason.
struct Numbers {
  std::int32_t next = 10;
  std::function<std::int32_t()> Fn() {
    return [this] { return next++; };
  }
};

TEST(SfntFont, ReadsGlyphsAdvancesAndFacesOfACollection) {
  std::string file = TinyFont();
  SfntFont font;
  ASSERT_TRUE(font.Open(file, 0));
  EXPECT_FALSE(font.cff());
  EXPECT_EQ(font.postScriptName(), "TinyTest");
  EXPECT_EQ(font.glyphCount(), 5);
  // Glyph 0 is the answer for a character the font lacks. U+FFFF is tried because a format 4 cmap
  // closes with a segment at that value, which must not turn into a glyph.
  const std::pair<char32_t, int> lookups[] = {{U'A', 1}, {U'中', 2}, {U'\U00020000', 3}, {U'B', 0}, {0xFFFF, 0}};
  for (auto [c, glyph] : lookups) EXPECT_EQ(font.GlyphOf(c), glyph) << static_cast<std::uint32_t>(c);
  EXPECT_EQ(font.Advance(1), 500);  // 1024 of 2048 units
  EXPECT_EQ(font.Advance(2), 1000);
  EXPECT_EQ(font.Advance(4), 750);
  // A plain font file has one face, so index 1 is refused.
  EXPECT_FALSE(font.Open(file, 1));

  std::string collection = fonttest::CollectionFile(
      {fonttest::TinyFontTables(kGlyphs, "First"), fonttest::TinyFontTables({{U'B', 256}, {U'A', 512}}, "Second")});
  // The second face lists B before A, so A is glyph 2 there and glyph 1 in the first face. The
  // advance of 512 units, 250, confirms that the tables of face 1 are the ones read.
  ASSERT_TRUE(font.Open(collection, 1));
  EXPECT_TRUE(font.collection());
  EXPECT_EQ(font.GlyphOf(U'A'), 2);
  EXPECT_EQ(font.Advance(2), 250);
  EXPECT_FALSE(font.Open(collection, 2));
  // The extracted face is a font file of its own, so it opens at index 0 and keeps its name and
  // glyph ids.
  std::string single = ExtractSfntFace(collection, 1);
  ASSERT_TRUE(font.Open(single, 0));
  EXPECT_FALSE(font.collection());
  EXPECT_EQ(font.postScriptName(), "Second");
  EXPECT_EQ(font.GlyphOf(U'B'), 1);
}

TEST(OfdFonts, CidKeyedCffProgramsAreSelectedByCid) {
  fonttest::Tables tables = fonttest::TinyFontTables(kGlyphs, "CidKeyed");
  // The CIDs of glyphs 1 to 4, in glyph order and deliberately not ascending: A is glyph 1 with
  // CID 500, and glyph 4 has CID 9.
  fonttest::MakeCidKeyedCff(tables, {500, 7, 8000, 9});
  Numbers numbers;
  OfdFonts fonts(numbers.Fn());
  int font = AddEmbedded(fonts, fonttest::SfntFile(tables));
  PdfGlyph a = fonts.Encode(font, U'A');
  ASSERT_EQ(fonts.Road(a.pdfFont), PdfFontRoad::Embedded);
  EXPECT_EQ(a.code, "\x01\xF4");  // CID 500, not glyph 1
  // The caller passes glyph id 4 and gets CID 9 as the code. The length is given because the code
  // starts with a zero byte, which would end a plain literal.
  EXPECT_EQ(fonts.EncodeGlyphId(font, 4, U"x")[0].code, std::string("\x00\x09", 2));
  Written w{fonts.WriteObjects()};
  const PdfFontObject* cid = w.Find("/Subtype /CIDFontType0");
  ASSERT_NE(cid, nullptr);
  // Widths are listed by ascending CID, although 500 was encoded before 9. The two are not
  // neighbours, so each has its own array: 750 for glyph 4, 500 for glyph 1.
  EXPECT_NE(Written::Dict(*cid).find("/W [9 [750] 500 [500]]"), std::string::npos) << Written::Dict(*cid);
  // That map belongs to CIDFontType2; a CFF program finds the glyph through its own CIDs.
  EXPECT_EQ(Written::Dict(*cid).find("CIDToGIDMap"), std::string::npos);
  EXPECT_NE(w.Find("/Subtype /CIDFontType0C"), nullptr);  // the bare CFF table, selected by CID
  EXPECT_NE(w.Referenced("/Type /FontDescriptor /FontName /", "FontFile3"), "(no key)");
  std::string unicode = w.Referenced("+CidKeyed /Encoding /Identity-H", "ToUnicode");
  EXPECT_NE(unicode.find("<01F4> <0041>"), std::string::npos) << unicode;
  EXPECT_NE(unicode.find("<0009> <0078>"), std::string::npos) << unicode;
}

TEST(SfntFont, DamagedProgramsAreRefusedOrReadAsMissing) {
  const std::string file = TinyFont();
  // Every cut: refused, or read without a step outside the bytes.
  for (std::size_t n = 0; n < file.size(); n += 3) {
    // The lookups have no expected value, since a cut font may answer with anything; they make the
    // reader follow offsets that may point past the cut. Lengths 0, 3, 6 and so on are tried.
    SfntFont font;
    if (font.Open(std::string_view(file).substr(0, n), 0)) {
      font.GlyphOf(U'中');
      font.Advance(4);
    }
  }
  // Tables left out: the metrics may be, the outlines and counts may not.
  struct Missing {
    std::vector<const char*> tags;
    bool opens;
  };
  const Missing missing[] = {{{"hhea", "hmtx"}, true}, {{"maxp"}, false}, {{"glyf"}, false}, {{"head"}, false}};
  for (const Missing& m : missing) {
    fonttest::Tables tables = fonttest::TinyFontTables(kGlyphs, "Cut");
    for (const char* tag : m.tags) tables.erase(tag);
    std::string cut = fonttest::SfntFile(tables);
    SfntFont font;
    EXPECT_EQ(font.Open(cut, 0), m.opens) << m.tags[0];
    if (m.opens) {
      EXPECT_EQ(font.GlyphOf(U'中'), 2);
      // With hhea and hmtx gone the width cannot come from the file. 1000 is a full em, which is
      // also glyph 2's real width.
      EXPECT_EQ(font.Advance(2), 1000);
    }
  }
  // A cmap placed past the end reads as no cmap; a huge face count as no face.
  std::string distant = file;
  // The table records follow the 12-byte sfnt header, 16 bytes apiece: tag, checksum, offset,
  // length. The loop counts on a cmap being there.
  std::size_t entry = 12;
  while (distant.compare(entry, 4, "cmap") != 0) entry += 16;
  // Byte 8 of a record is the high byte of the big-endian offset, so the table now claims to start
  // about 2 GB into the file.
  distant[entry + 8] = '\x7F';
  SfntFont font;
  ASSERT_TRUE(font.Open(distant, 0));
  EXPECT_EQ(font.GlyphOf(U'A'), 0);
  std::string collection = fonttest::CollectionFile({fonttest::TinyFontTables(kGlyphs, "F")});
  // Byte 8 of a collection header is the high byte of the face count, which goes from 1 to
  // 0x7F000001. The index asked for below is smaller than that, so a check against the count alone
  // would let it through; the file's size has to refuse it.
  collection[8] = '\x7F';
  EXPECT_FALSE(font.Open(collection, 0x7F000000));
  EXPECT_TRUE(ExtractSfntFace(collection, 0x7F000000).empty());
}

TEST(FontFamily, NamesInChinesePinyinOrWithSuffixFindTheSameFace) {
  using platform::FontGeneric;
  struct Case {
    const char16_t* name;
    bool serif, fixedWidth;
    const char16_t* family;
    FontGeneric generic;
    bool chinese, known;
  };
  // For known names the table beats the hints: 黑体 and Helvetica are given as serif and still come
  // out sans serif. Among the unknown names, Frutiger follows its hint both ways, while 方正小标宋简体 is
  // Serif with the hint off, so the hint is not the sole input there.
  const Case cases[] = {
      {u"宋体", false, false, u"SimSun", FontGeneric::Serif, true, true},
      {u"Sim Sun", false, false, u"SimSun", FontGeneric::Serif, true, true},
      {u"仿宋_GB2312", false, false, u"FangSong", FontGeneric::Serif, true, true},
      {u"KaiTi_GB2312", false, false, u"KaiTi", FontGeneric::Serif, true, true},
      {u"黑体", true, false, u"SimHei", FontGeneric::SansSerif, true, true},
      {u"COURIER NEW", false, false, u"Courier New", FontGeneric::Monospace, false, true},
      {u"Helvetica", true, false, u"Arial", FontGeneric::SansSerif, false, true},
      // Unknown names: the document's hints decide the kind.
      {u"方正小标宋简体", false, false, u"方正小标宋简体", FontGeneric::Serif, true, false},
      {u"OCR-B", false, true, u"OCR-B", FontGeneric::Monospace, false, false},
      {u"Frutiger", true, false, u"Frutiger", FontGeneric::Serif, false, false},
      {u"Frutiger", false, false, u"Frutiger", FontGeneric::SansSerif, false, false},
  };
  for (const Case& c : cases) {
    platform::SystemFontQuery q = QueryForFontName(c.name, c.serif, c.fixedWidth, true, false);
    EXPECT_EQ(q.family, c.family) << Utf16ToUtf8(c.name);
    EXPECT_EQ(q.generic, c.generic) << Utf16ToUtf8(c.name);
    EXPECT_EQ(q.chinese, c.chinese) << Utf16ToUtf8(c.name);
    EXPECT_TRUE(q.bold);
    EXPECT_EQ(IsKnownFontName(c.name), c.known) << Utf16ToUtf8(c.name);
  }
}

TEST(OfdFonts, EmbeddedFontDrawsItsGlyphsWithWidthsAndUnicode) {
  Numbers numbers;
  OfdFonts fonts(numbers.Fn());
  int font = AddEmbedded(fonts, TinyFont(), u"TinyTest");

  // A is encoded twice to show that a repeat gets the same code again and adds nothing to the
  // widths checked below.
  PdfGlyph a = fonts.Encode(font, U'A'), han = fonts.Encode(font, U'中'), again = fonts.Encode(font, U'A');
  EXPECT_EQ(a.code, std::string("\x00\x01", 2));
  EXPECT_EQ(a.advance, 500);
  EXPECT_EQ(han.code, std::string("\x00\x02", 2));
  EXPECT_EQ(han.pdfFont, a.pdfFont);
  EXPECT_EQ(again.code, a.code);
  EXPECT_EQ(fonts.Road(a.pdfFont), PdfFontRoad::Embedded);
  // The number is known before anything is written, so page content can refer to the font early;
  // the Type0 object must then carry the same 10.
  EXPECT_EQ(fonts.ObjectNumber(a.pdfFont), 10);
  // A character the program lacks is drawn by another PDF font.
  PdfGlyph b = fonts.Encode(font, U'B');
  EXPECT_NE(b.pdfFont, a.pdfFont);
  EXPECT_NE(fonts.ResourceName(b.pdfFont), fonts.ResourceName(a.pdfFont));

  // Written after the last Encode, because the objects describe the glyphs used so far: glyphs 3
  // and 4 were not drawn and are missing from the widths.
  Written w{fonts.WriteObjects()};
  const PdfFontObject* type0 = w.Find("/Subtype /Type0 /BaseFont /");
  ASSERT_NE(type0, nullptr);
  EXPECT_EQ(type0->number, 10);
  EXPECT_NE(Written::Dict(*type0).find("+TinyTest /Encoding /Identity-H"), std::string::npos);
  const PdfFontObject* cid = w.Find("/Subtype /CIDFontType2");
  ASSERT_NE(cid, nullptr);
  // Neighbouring CIDs share one array: starting at CID 1, the widths are 500 and 1000.
  EXPECT_NE(Written::Dict(*cid).find("/W [1 [500 1000]]"), std::string::npos) << Written::Dict(*cid);
  EXPECT_NE(Written::Dict(*cid).find("/CIDToGIDMap /Identity"), std::string::npos);
  // The search includes the font's name, since the font that stands in for B writes objects too.
  std::string unicode = w.Referenced("+TinyTest /Encoding /Identity-H", "ToUnicode");
  EXPECT_NE(unicode.find("<0001> <0041>"), std::string::npos) << unicode;
  EXPECT_NE(unicode.find("<0002> <4E2D>"), std::string::npos) << unicode;
  // A small program goes in whole.
  EXPECT_EQ(w.Referenced("/Type /FontDescriptor /FontName /", "FontFile2"), TinyFont());
}

TEST(OfdFonts, GlyphIdsDrawWithoutACmapAndFallBackToCharacters) {
  Numbers numbers;
  OfdFonts fonts(numbers.Fn());
  int font = AddEmbedded(fonts, TinyFont(false), u"NoCmap");
  // One glyph standing for two characters gives one code, and ToUnicode maps that code to both,
  // 53D1 and 7968, so copied text keeps them.
  std::vector<PdfGlyph> glyphs = fonts.EncodeGlyphId(font, 4, U"发票");
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].code, std::string("\x00\x04", 2));
  EXPECT_EQ(glyphs[0].advance, 750);
  // Past the program's glyphs: each character on its own, by another font.
  std::vector<PdfGlyph> past = fonts.EncodeGlyphId(font, 99, U"发票");
  // Glyph 99 does not exist in a program of five glyphs, so the two characters are encoded
  // separately.
  ASSERT_EQ(past.size(), 2u);
  EXPECT_NE(past[0].pdfFont, glyphs[0].pdfFont);

  Written w{fonts.WriteObjects()};
  // The written name comes from the program, TinyTest, and not from the name NoCmap in the
  // request.
  std::string unicode = w.Referenced("+TinyTest /Encoding /Identity-H", "ToUnicode");
  EXPECT_NE(unicode.find("<0004> <53D17968>"), std::string::npos) << unicode;
}

TEST(OfdFonts, CollectionsAndLargeProgramsAreEmbeddedAsOneFaceThatDrawsTheSameGlyphs) {
  std::vector<TinyGlyph> many;
  // Glyph ids run from 1 to 3000 in character order, so U+4E00 + 2000 is glyph 2001. Its
  // neighbours are a full em wide, which makes a wrong glyph show up as 1000 where 250 is
  // expected.
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) many.push_back({c, 2048});
  many[2000].advance = 512;  // glyph 2001: the one drawn, told apart by its advance
  struct Case {
    const char* what;
    std::string program;
    char32_t character;
    std::uint16_t glyph;
    double advance;
  };
  const Case cases[] = {
      {"collection", fonttest::CollectionFile({fonttest::TinyFontTables(kGlyphs, "One"),
                                               fonttest::TinyFontTables(kGlyphs, "Two")}),
       U'中', 2, 1000},
      {"large", fonttest::SfntFile(fonttest::TinyFontTables(many, "Large")), char32_t(0x4E00 + 2000), 2001, 250},
  };
  for (const Case& c : cases) {
    Numbers numbers;
    OfdFonts fonts(numbers.Fn());
    int font = AddEmbedded(fonts, c.program);
    PdfGlyph glyph = fonts.Encode(font, c.character);
    ASSERT_EQ(fonts.Road(glyph.pdfFont), PdfFontRoad::Embedded) << c.what;
    // The code stays the source program's glyph id, high byte first, even if the embedded subset
    // numbers its glyphs anew: 2001 is 07 D1.
    EXPECT_EQ(glyph.code, std::string({char(c.glyph >> 8), char(c.glyph & 0xFF)})) << c.what;
    Written w{fonts.WriteObjects()};
    std::string embedded = w.Referenced("/Type /FontDescriptor /FontName /", "FontFile2");
    SfntFont face;
    ASSERT_TRUE(face.Open(embedded, 0)) << c.what;
    EXPECT_FALSE(face.collection()) << c.what;
    // The glyph the CID selects in the embedded program, through the map
    // when the subsetter renumbered the glyphs.
    std::uint16_t drawn = c.glyph;
    const PdfFontObject* cid = w.Find("/Subtype /CIDFontType2");
    ASSERT_NE(cid, nullptr);
    if (Written::Dict(*cid).find("/CIDToGIDMap /Identity") == std::string::npos) {
      std::string map = w.Referenced("/Subtype /CIDFontType2", "CIDToGIDMap");
      ASSERT_GE(map.size(), 2u * c.glyph + 2) << c.what;
      // The map holds two bytes for each CID, high byte first: CID 2001 is at bytes 4002 and 4003,
      // so at least 4004 bytes are needed. The casts keep a signed char from spreading its sign
      // into the result.
      drawn = static_cast<std::uint16_t>((std::uint8_t(map[2 * c.glyph]) << 8) | std::uint8_t(map[2 * c.glyph + 1]));
    }
    ASSERT_LT(drawn, face.glyphCount()) << c.what;
    EXPECT_EQ(face.Advance(drawn), c.advance) << c.what;
    // A subset where the platform's subsetter makes one (HarfBuzz does;
    // Wine's library hands every font back whole), else the whole face.
    std::string subset;
    std::vector<std::uint16_t> newIds;
    // Asks the platform directly with the same glyph, so the test knows which of the two outcomes
    // to expect from the embedded program.
    bool subsets = platform::SubsetFont(c.program, 0, {c.glyph}, false, subset, newIds);
#ifndef _WIN32
    EXPECT_TRUE(subsets);
    EXPECT_NE(drawn, c.glyph) << c.what;  // renumbered
#endif
    if (!subsets) {
      // Without a subset the large font goes in unchanged, but a collection is still reduced to
      // its first face.
      EXPECT_EQ(embedded, c.what == std::string("large") ? c.program : ExtractSfntFace(c.program, 0)) << c.what;
    } else if (c.what == std::string("large")) {
      EXPECT_LT(embedded.size(), c.program.size() / 20) << c.what;
    }
  }
}

TEST(OfdFonts, CharactersNoFontHasUseTheStandardChineseFont) {
  Numbers numbers;
  OfdFonts fonts(numbers.Fn());
  OfdFontRequest request;
  request.fontName = u"宋体";
  int font = fonts.Add(request);
  // A private-use character of the last plane: no installed font draws it.
  PdfGlyph glyph = fonts.Encode(font, U'\U0010FFFD');
  EXPECT_EQ(fonts.Road(glyph.pdfFont), PdfFontRoad::Standard);
  // The code is big-endian UTF-16, as the UniGB-UTF16-H encoding takes it. U+10FFFD less 0x10000
  // is 0xFFFFD, which splits into the surrogates DBFF and DFFD. ToUnicode therefore maps the code
  // to itself.
  EXPECT_EQ(glyph.code, "\xDB\xFF\xDF\xFD");
  EXPECT_EQ(glyph.advance, 1000);
  Written w{fonts.WriteObjects()};
  ASSERT_NE(w.Find("/Encoding /UniGB-UTF16-H"), nullptr);
  EXPECT_NE(w.Find("/BaseFont /STSong-Light /CIDSystemInfo <</Registry <41646F6265> /Ordering <474231>"), nullptr);
  // A standard font is named and left to the viewer, so no written object may refer to a font
  // program.
  for (const PdfFontObject& o : w.objects) EXPECT_EQ(o.body.find("/FontFile"), std::string::npos);
  EXPECT_NE(w.Referenced("/Encoding /UniGB-UTF16-H", "ToUnicode").find("<DBFFDFFD> <DBFFDFFD>"), std::string::npos);
}

}  // namespace

namespace {

class OfdFontsLog : public DiagnosticTest {};

TEST_F(OfdFontsLog, SaysOnceWhichRoadEachFontTakes) {
  // The lines looked for below carry the [dbg] mark, so debug output is turned on before the fonts
  // are used.
  g_pdfDebug = true;
  Numbers numbers;
  OfdFonts fonts(numbers.Fn());
  int font = AddEmbedded(fonts, TinyFont(), u"TinyTest");
  // Three characters for three roads: A is in the embedded program, B needs a system font, and
  // U+10FFFD falls through to the standard one. The second round must add no lines, so six
  // characters give three.
  for (char32_t c : std::u32string(U"AB\U0010FFFDAB\U0010FFFD")) fonts.Encode(font, c);
  std::vector<std::u16string> roads;
  for (const std::u16string& line : DiagnosticLog::Lines())
    if (line.starts_with(u"[dbg] OFD字体 TinyTest：")) roads.push_back(line.substr(line.find(u'：') + 1));
  ASSERT_EQ(roads.size(), 3u);
  EXPECT_EQ(roads[0], u"嵌入字体 TinyTest\n");
  // Which system font is found depends on the machine, so its name is left open.
  EXPECT_TRUE(roads[1].starts_with(u"系统字体 ")) << Utf16ToUtf8(roads[1]);
  EXPECT_EQ(roads[2], u"标准字体（不嵌入） STSong-Light\n");
}

}  // namespace
