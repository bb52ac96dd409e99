// Text drawn through OfdFonts, rendered and read back by poppler: each glyph
// has the shape it should (so glyph ids and CIDs agree after subsetting, for
// TrueType and for CFF system faces), and the text copies out as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "ofd/ofd_fonts.h"
#include "ofd/tiny_font.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPageWidth = 600, kPageHeight = 300;

struct Placed {
  int font = 0;       // OfdFonts handle
  char32_t character = 0;
  double x = 0, y = 0;  // baseline origin, points from the bottom left
  double size = 48;
};

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right < left ? 0 : right - left + 1; }
  int height() const { return bottom < top ? 0 : bottom - top + 1; }
};

class OfdFontRender : public ::testing::Test {
 protected:
  // Writes the page with every glyph placed on its own, as the OFD drawing
  // code places them, and returns the file.
  std::u16string Write(OfdFonts& fonts, const std::vector<Placed>& glyphs) {
    std::string content;
    std::vector<int> used;
    for (const Placed& p : glyphs) {
      PdfGlyph g = fonts.Encode(p.font, p.character);
      std::string hex;
      for (unsigned char c : g.code) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
      }
      content += "BT /" + fonts.ResourceName(g.pdfFont) + " " + std::to_string(p.size) + " Tf 1 0 0 1 " +
                 std::to_string(p.x) + " " + std::to_string(p.y) + " Tm <" + hex + "> Tj ET\n";
      if (std::find(used.begin(), used.end(), g.pdfFont) == used.end()) used.push_back(g.pdfFont);
    }
    std::string resources = "<< /Font <<";
    for (int f : used) resources += " /" + fonts.ResourceName(f) + " " + std::to_string(fonts.ObjectNumber(f)) + " 0 R";
    resources += " >> >>";
    pdftest::PdfBuilder pdf;
    pdf.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) + " " +
                         std::to_string(kPageHeight) + "] /Resources " + resources + " /Contents 4 0 R >>");
    pdf.AddStream(4, "", content);
    for (const PdfFontObject& o : fonts.WriteObjects()) pdf.AddObject(o.number, o.body);
    std::u16string path = dir_ / u"text.pdf";
    EXPECT_TRUE(platform::WriteWholeFile(path, pdf.Build({.trailerExtra = "/Root 1 0 R"})));
    return path;
  }

  std::string Run(const char16_t* program, std::vector<std::u16string> arguments) {
    RunResult run = RunProgram(program, arguments);
    EXPECT_EQ(run.exitCode, 0) << Utf16ToUtf8(program) << ": " << run.err;
    return run.out;
  }

  // The page at 72 dpi as grey levels, one byte a pixel (pdftoppm -gray).
  std::vector<unsigned char> Render(const std::u16string& pdf) {
    std::u16string stem = dir_ / u"page";
    Run(u"/usr/bin/pdftoppm", {u"-r", u"72", u"-gray", u"-singlefile", pdf, stem});
    std::string pgm;
    EXPECT_EQ(platform::ReadWholeFile(stem + u".pgm", pgm), platform::ReadStatus::Ok);
    std::size_t pixels = std::size_t(kPageWidth) * kPageHeight;
    if (pgm.size() < pixels) return {};
    return std::vector<unsigned char>(pgm.end() - static_cast<std::ptrdiff_t>(pixels), pgm.end());
  }

  // The dark pixels inside the box of a glyph placed at `p` (one em square
  // above the baseline, a fifth of it below).
  static Ink InkOf(const std::vector<unsigned char>& page, const Placed& p) {
    Ink ink;
    int x0 = static_cast<int>(p.x), x1 = static_cast<int>(p.x + p.size);
    int y0 = kPageHeight - static_cast<int>(p.y + p.size), y1 = kPageHeight - static_cast<int>(p.y - p.size / 5);
    for (int y = std::max(0, y0); y < std::min(kPageHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kPageWidth, x1); ++x)
        if (page[std::size_t(y) * kPageWidth + std::size_t(x)] < 128) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }

  TempDir dir_;
};

TEST_F(OfdFontRender, EmbeddedAndSystemGlyphsHaveTheirShapesAndCopyOut) {
  std::int32_t next = 10;
  OfdFonts fonts([&next] { return next++; });
  OfdFontRequest embedded;
  // Glyph 1 ('A') a square of 300 units, glyph 2 ('B') of 400, in 2048 to the em.
  embedded.embedded = fonttest::SfntFile(fonttest::TinyFontTables({{U'A', 1024}, {U'B', 1024}}, "TinySquares"));
  embedded.fontName = u"TinySquares";
  OfdFontRequest song;
  song.fontName = u"宋体";
  OfdFontRequest courier;
  courier.fontName = u"Courier New";
  int tiny = fonts.Add(embedded), named = fonts.Add(song), mono = fonts.Add(courier);

  // 一 is one wide stroke and 丨 one tall one: a CID that named another
  // glyph of the CFF face would not have these shapes.
  const std::vector<Placed> glyphs = {
      {tiny, U'A', 20, 200},  {tiny, U'B', 100, 200}, {named, U'一', 200, 200}, {named, U'丨', 280, 200},
      {named, U'票', 360, 200}, {mono, U'|', 20, 80},  {mono, U'_', 80, 80},
  };
  std::u16string pdf = Write(fonts, glyphs);
  std::vector<unsigned char> page = Render(pdf);
  ASSERT_FALSE(page.empty());

  Ink a = InkOf(page, glyphs[0]), b = InkOf(page, glyphs[1]);
  EXPECT_NEAR(a.width(), 48 * 300 / 2048.0, 1.5);
  EXPECT_NEAR(a.height(), 48 * 300 / 2048.0, 1.5);
  EXPECT_NEAR(b.width(), 48 * 400 / 2048.0, 1.5);
  Ink one = InkOf(page, glyphs[2]), stroke = InkOf(page, glyphs[3]), ticket = InkOf(page, glyphs[4]);
  EXPECT_GT(one.width(), 4 * one.height()) << one.width() << "x" << one.height();
  EXPECT_GT(stroke.height(), 4 * stroke.width()) << stroke.width() << "x" << stroke.height();
  EXPECT_GT(ticket.width(), 30);
  EXPECT_GT(ticket.height(), 30);
  Ink bar = InkOf(page, glyphs[5]), underscore = InkOf(page, glyphs[6]);
  EXPECT_GT(bar.height(), 4 * bar.width());
  EXPECT_GT(underscore.width(), 2 * underscore.height());

  std::string text = Run(u"/usr/bin/pdftotext", {pdf, u"-"});
  for (const char* piece : {"A", "B", "一", "丨", "票", "|", "_"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;

  // Every font embedded, each as its kind of program.
  std::string list = Run(u"/usr/bin/pdffonts", {pdf});
  EXPECT_NE(list.find("CID TrueType"), std::string::npos) << list;
  EXPECT_NE(list.find("CID Type 0C  "), std::string::npos) << list;  // the bare CFF program
  EXPECT_EQ(list.find(" no "), std::string::npos) << list;
}

}  // namespace
