// OFD files through the real tolvex-pdf, checked by poppler's reader: text
// found where the document puts it, the seal's pixels where its stamp is,
// an invoice merged with a PDF and an image in list order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "tolvex_pdf.h"

namespace {

constexpr double Pt(double mm) { return mm * 72 / 25.4; }

struct Word {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The first word of `page` whose text is `text`, from pdftotext's boxes.
bool FindWord(const std::u16string& pdf, int page, const std::string& text, Word& word) {
  const std::u16string p = Utf8ToUtf16(std::to_string(page));
  RunResult r = RunProgram(u"/usr/bin/pdftotext", {u"-bbox", u"-f", p, u"-l", p, pdf, u"-"}, {});
  const std::size_t at = r.out.find(">" + text + "</word>");
  if (at == std::string::npos) return false;
  const std::size_t open = r.out.rfind("<word", at);
  auto value = [&](const char* key) {
    const std::size_t k = r.out.find(std::string(key) + "=\"", open);
    return std::atof(r.out.c_str() + k + std::string(key).size() + 2);
  };
  word = {value("xMin"), value("yMin"), value("xMax"), value("yMax")};
  return true;
}

// The page rendered at 72 dpi as binary PPM: the pixel at (x, y) points.
struct Rendered {
  int width = 0, height = 0;
  std::string pixels;
  // The pixel at (x, y) in points (the page is rendered at 72 dpi), or in millimetres: R, G, B.
  std::array<int, 3> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
  std::array<int, 3> AtMm(double x, double y) const { return At(static_cast<int>(Pt(x)), static_cast<int>(Pt(y))); }
  bool Red(int x, int y) const {
    const auto [r, g, b] = At(x, y);
    return r > 150 && g < 90 && b < 90;
  }
};

bool Render(const std::u16string& pdf, const TempDir& dir, Rendered& out) {
  const std::u16string stem = dir / u"render";
  RunResult r = RunProgram(u"/usr/bin/pdftoppm", {u"-r", u"72", u"-f", u"1", u"-l", u"1", u"-singlefile", pdf, stem}, {});
  if (r.exitCode != 0) return false;
  const std::string ppm = ReadFileBytes(stem + u".ppm");
  int maxValue = 0, consumed = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &out.width, &out.height, &maxValue, &consumed) != 3) return false;
  out.pixels = ppm.substr(static_cast<std::size_t>(consumed) + 1);
  return out.pixels.size() >= static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3;
}

int RedPixelsIn(const Rendered& page, double xMm, double yMm, double wMm, double hMm) {
  int red = 0;
  for (int y = static_cast<int>(Pt(yMm)); y < static_cast<int>(Pt(yMm + hMm)) && y < page.height; ++y) {
    for (int x = static_cast<int>(Pt(xMm)); x < static_cast<int>(Pt(xMm + wMm)) && x < page.width; ++x) {
      red += page.Red(x, y) ? 1 : 0;
    }
  }
  return red;
}

class OfdCliTest : public ::testing::Test {
 protected:
  TempDir dir;
  TempDir tmpRoot;

  RunResult Run(const std::vector<std::u16string>& args) {
    RunOptions options;
    const std::string temp = Utf16ToUtf8(tmpRoot.path());
    options.env = {{"TMPDIR", temp}};
    return RunProgram(TolvexPdfPath(), args, options);
  }
  std::u16string Copy(std::u16string_view fixture, std::u16string_view name) {
    const std::u16string to = dir / name;
    EXPECT_TRUE(platform::WriteNewFile(to, ReadFileBytes(TestDataPath(fixture))));
    return to;
  }
};

TEST_F(OfdCliTest, InvoiceTextLandsWhereTheDocumentPutsItAndEachSealIsDrawn) {
  // Both seal versions, a PNG picture and one drawn from its own OFD package;
  // the seal in a separate file beside a plain signature; and the invoice
  // with its XML in GB2312, GBK and GB18030.
  for (const char16_t* fixture :
       {u"ofd/seal_v4_png.ofd", u"ofd/seal_v1_ofd.ofd", u"ofd/seal_file.ofd", u"ofd/national_encodings.ofd"}) {
    SCOPED_TRACE(Utf16ToUtf8(fixture));
    const std::u16string source = Copy(fixture, PathFileName(fixture));
    ASSERT_EQ(Run({source}).exitCode, 0);
    const std::u16string pdf = dir / (PathStem(source) + u".pdf");
    Word w;
    // The buyer's name: a TextCode at (0, 3.5) in the box at (50, 25), 3.5 mm high.
    ASSERT_TRUE(FindWord(pdf, 1, "测试科技有限公司", w));
    EXPECT_NEAR(w.xMin, Pt(50), 1.5);
    EXPECT_NEAR(w.xMax, Pt(50 + 8 * 3.5), 2.5);
    // Its baseline at y 28.5 mm: inside the word's box, under it no more than the descent.
    EXPECT_LT(w.yMin, Pt(28.5));
    EXPECT_GT(w.yMax, Pt(28.5));
    EXPECT_LT(w.yMax - Pt(28.5), Pt(3.5) * 0.35);
    // The template's title, under the page's content.
    ASSERT_TRUE(FindWord(pdf, 1, "电子发票（普通发票）", w));
    EXPECT_NEAR(w.xMin, Pt(60), 1.5);
    ASSERT_TRUE(FindWord(pdf, 1, "¥113.00", w));
    EXPECT_NEAR(w.xMin, Pt(160), 1.5);
    Rendered page;
    ASSERT_TRUE(Render(pdf, dir, page));
    EXPECT_NEAR(page.width, Pt(210), 1);
    EXPECT_NEAR(page.height, Pt(140), 1);
    // The seal's red ring inside its stamp box (150 95 40 30), and nothing red outside it below the form's text.
    EXPECT_GT(RedPixelsIn(page, 150, 95, 40, 30), 150);
    EXPECT_EQ(RedPixelsIn(page, 10, 95, 130, 30), 0);
  }
}

TEST_F(OfdCliTest, PathsClipsAndShadingsPaintWhereTheDocumentSays) {
  const std::u16string source = Copy(u"ofd/features.ofd", u"features.ofd");
  ASSERT_EQ(Run({source}).exitCode, 0);
  Rendered page;
  ASSERT_TRUE(Render(dir / u"features.pdf", dir, page));
  struct Probe {
    const char* what;
    double x, y;
    std::array<int, 3> colour;
  };
  const Probe probes[] = {
      {"axial shading, start: red", 141, 190, {255, 0, 0}},
      {"axial shading, end: blue", 179, 190, {0, 0, 255}},
      {"radial shading, centre: white", 150, 215, {255, 255, 255}},
      {"radial shading, corner: green", 141, 206, {0, 128, 0}},
      {"clipped square, kept half", 25, 200, {128, 0, 128}},
      {"pattern, a cell's square", 26.2, 236.2, {255, 0, 0}},
      {"pattern, between squares", 28.7, 238.7, {255, 255, 255}},
      {"clipped square, cut half", 55, 200, {255, 255, 255}},
      {"background template", 100, 10, {230, 230, 230}},
      {"PNG image passed through", 30, 160, {0, 160, 0}},
      {"BMP image", 60, 160, {0, 0, 200}},
      {"composite unit, scaled", 128, 168, {255, 128, 0}},
  };
  for (const Probe& p : probes) {
    const auto got = page.AtMm(p.x, p.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[static_cast<std::size_t>(c)], p.colour[static_cast<std::size_t>(c)], 24) << p.what;
  }
  // The second page: its own box, landscape, its text from a font in its own resources.
  Word w;
  EXPECT_TRUE(FindWord(dir / u"features.pdf", 2, "第二页横向", w));
  EXPECT_NEAR(w.xMin, Pt(10), 1.5);
}

TEST_F(OfdCliTest, GlyphsWithoutPositionsFollowTheReadDirectionAndTextClips) {
  const std::u16string source = Copy(u"ofd/directions.ofd", u"directions.ofd");
  ASSERT_EQ(Run({source}).exitCode, 0);
  Rendered page;
  ASSERT_TRUE(Render(dir / u"directions.pdf", dir, page));
  // Each glyph inks its own 6 mm cell: down the column from (10, 5), and
  // leftwards along the row from (88, 45).
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(RedPixelsIn(page, 10, 5 + 6 * i, 8, 6), 15);
    EXPECT_GT(RedPixelsIn(page, 88 - 6 * i, 45, 6, 10), 15);
  }
  // Nothing to the right of the column's first glyph or under the row.
  EXPECT_EQ(RedPixelsIn(page, 18, 5, 12, 8), 0);
  EXPECT_EQ(RedPixelsIn(page, 40, 45, 28, 10), 0);
  // The square clipped by the glyph 田 (25 mm): red along its strokes, not in
  // the corners of the box or the glyph's hollows.
  const int clipped = RedPixelsIn(page, 30, 5, 30, 30);
  EXPECT_GT(clipped, 500);
  EXPECT_LT(clipped, static_cast<int>(Pt(30) * Pt(30) * 0.6));
  EXPECT_EQ(RedPixelsIn(page, 30, 5, 2, 2), 0);
  EXPECT_EQ(RedPixelsIn(page, 39, 13, 3, 3), 0);
  // The clip's glyph is no text of the page.
  Word w;
  EXPECT_FALSE(FindWord(dir / u"directions.pdf", 1, "田", w));
}

// Images of the kinds scanners and seal makers write, made by ImageMagick: a
// black left half on white, each drawn over a box of its own.
TEST_F(OfdCliTest, ImagesOfEveryKindShowTheirPixels) {
  struct Kind {
    const char* file;
    const char* options;
  };
  const Kind kinds[] = {
      {"g4.tif", "-monochrome -compress Group4"}, {"g3.tif", "-monochrome -compress Fax"},
      {"lzw.tif", "-alpha off -depth 8 -compress LZW"},      {"zip.tif", "-depth 8 -compress Zip -type TrueColor"},
      {"strips.tif", "-depth 8 -compress Zip -type Grayscale -define tiff:rows-per-strip=3"},
      {"none.tif", "-depth 8 -compress None -type Grayscale"}, {"seal.gif", ""},
      {"grey.bmp", "-type TrueColor"},            {"photo.jpg", ""},
  };
  std::string media, units;
  std::vector<ZipBuilderEntry> files;
  int id = 10;
  double y = 5;
  for (const Kind& k : kinds) {
    const std::u16string path = dir / Utf8ToUtf16(k.file);
    const std::string command = "convert -size 40x20 xc:white -fill black -draw 'rectangle 0,0 19,19' " +
                                std::string(k.options) + " '" + Utf16ToUtf8(path) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ZipBuilderEntry e;
    e.name = std::string("Doc_0/Res/") + k.file;
    e.data = ReadFileBytes(path);
    files.push_back(e);
    media += "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + k.file +
             "</ofd:MediaFile></ofd:MultiMedia>";
    units += "<ofd:ImageObject ID=\"" + std::to_string(id + 100) + "\" ResourceID=\"" + std::to_string(id) +
             "\" Boundary=\"10 " + std::to_string(y) + " 40 20\" CTM=\"40 0 0 20 0 0\"/>";
    ++id;
    y += 25;
  }
  const std::u16string source = dir / u"images.ofd";
  ASSERT_TRUE(platform::WriteNewFile(
      source, BuildOfdPackage(units, "<ofd:MultiMedias BaseLoc=\"Res\">" + media + "</ofd:MultiMedias>", files,
                              "0 0 60 235")));
  // The resource file's own folder is where bare MediaFile names start.
  RunResult run = Run({source});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.find("缺少"), std::string::npos) << run.out;
  Rendered page;
  ASSERT_TRUE(Render(dir / u"images.pdf", dir, page));
  y = 5;
  for (const Kind& k : kinds) {
    const auto left = page.AtMm(15, y + 10), right = page.AtMm(45, y + 10);
    EXPECT_LT(left[0] + left[1] + left[2], 120) << k.file;
    EXPECT_GT(right[0] + right[1] + right[2], 640) << k.file;
    y += 25;
  }
}

// PNGs whose tRNS chunk makes their right half transparent (palettes of
// eight and two bits, and an RGB colour key), and TIFFs with an alpha
// sample, each over a red square.
TEST_F(OfdCliTest, TransparentPngsShowWhatLiesUnderThem) {
  // The file, ImageMagick's options and its output prefix.
  const char* const kinds[][3] = {
      {"palette8.png", "", "png8:"},
      {"palette2.png", "-define png:bit-depth=2", "png8:"},
      {"key.png", "-define png:color-type=2", ""},
      {"grey_alpha.tif", "-type GrayscaleAlpha -depth 8 -compress Zip -define tiff:rows-per-strip=4", ""},
      {"rgba.tif", "-type TrueColorAlpha -depth 8 -compress None", ""},
  };
  std::string media, units;
  std::vector<ZipBuilderEntry> files;
  double y = 5;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const std::string file = kinds[i][0];
    const std::u16string path = dir / Utf8ToUtf16(file);
    const std::string command = "convert -size 40x20 xc:white -fill black -draw 'rectangle 0,0 19,19' -transparent white " +
                                std::string(kinds[i][1]) + " '" + kinds[i][2] + Utf16ToUtf8(path) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    files.push_back({"Doc_0/Res/" + file, ReadFileBytes(path)});
    const std::string id = std::to_string(10 + i), box = "10 " + std::to_string(y) + " 40 20";
    media += "<ofd:MultiMedia ID=\"" + id + "\" Type=\"Image\"><ofd:MediaFile>" + file + "</ofd:MediaFile></ofd:MultiMedia>";
    units += "<ofd:PathObject ID=\"1" + id + "\" Boundary=\"" + box + "\" Fill=\"true\" Stroke=\"false\">"
             "<ofd:FillColor Value=\"220 0 0\"/><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 20 L 0 20 C</ofd:AbbreviatedData>"
             "</ofd:PathObject><ofd:ImageObject ID=\"2" + id + "\" ResourceID=\"" + id + "\" Boundary=\"" + box +
             "\" CTM=\"40 0 0 20 0 0\"/>";
    y += 25;
  }
  const std::u16string source = dir / u"transparent.ofd";
  ASSERT_TRUE(platform::WriteNewFile(
      source, BuildOfdPackage(units, "<ofd:MultiMedias BaseLoc=\"Res\">" + media + "</ofd:MultiMedias>", files,
                              "0 0 60 130")));
  ASSERT_EQ(Run({source}).exitCode, 0);
  Rendered page;
  ASSERT_TRUE(Render(dir / u"transparent.pdf", dir, page));
  y = 5;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind[0]);
    const auto left = page.AtMm(15, y + 10);
    EXPECT_LT(left[0] + left[1] + left[2], 120);
    EXPECT_GT(RedPixelsIn(page, 32, y + 2, 16, 16), 150);
    y += 25;
  }
}

TEST_F(OfdCliTest, AnOfdMergesWithPdfsAndImagesInListOrder) {
  const std::u16string invoice = Copy(u"ofd/seal_v4_png.ofd", u"发票.ofd");
  const std::u16string features = Copy(u"ofd/features.ofd", u"b.ofd");
  const std::u16string pdf = Copy(u"pdf/plain.pdf", u"c.pdf");
  const std::u16string image = dir / u"d.png";
  ASSERT_TRUE(platform::WriteNewFile(image, ReadFileBytes(PathJoin(Utf8ToUtf16(TOLVEX_SAMPLES_DIR), u"02-logo.png"))));
  const std::u16string out = dir / u"all.pdf";
  ASSERT_EQ(Run({u"-o", out, invoice, pdf, image, features}).exitCode, 0);
  RunResult pages = RunProgram(u"/usr/bin/qpdf", {u"--show-npages", out}, {});
  RunResult sourcePages = RunProgram(u"/usr/bin/qpdf", {u"--show-npages", pdf}, {});
  ASSERT_EQ(std::stoi(pages.out), 1 + std::stoi(sourcePages.out) + 1 + 2);
  RunResult outline = RunProgram(u"/usr/bin/qpdf", {u"--json", u"--json-key=outlines", out}, {});
  const std::size_t first = outline.out.find("发票"), second = outline.out.find("\"c\""),
                    third = outline.out.find("\"d\""), fourth = outline.out.find("\"b\"");
  ASSERT_NE(fourth, std::string::npos) << outline.out;
  EXPECT_TRUE(first < second && second < third && third < fourth) << outline.out;
  Word w;
  EXPECT_TRUE(FindWord(out, 1, "测试科技有限公司", w));
  const int last = std::stoi(pages.out);
  EXPECT_TRUE(FindWord(out, last, "第二页横向", w));
  EXPECT_TRUE(FindWord(out, last - 1, "前景模板", w));
  // Each original rides along and comes back out byte for byte.
  RunResult list = RunProgram(u"/usr/bin/pdfdetach", {u"-list", out}, {});
  EXPECT_NE(list.out.find("2 embedded files"), std::string::npos) << list.out;
  ASSERT_EQ(RunProgram(u"/usr/bin/pdfdetach", {u"-save", u"1", u"-o", dir / u"back.ofd", out}, {}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / u"back.ofd"), ReadFileBytes(invoice));
  EXPECT_EQ(RunProgram(u"/usr/bin/qpdf", {u"--check", out}, {}).exitCode, 0);
}

}  // namespace
