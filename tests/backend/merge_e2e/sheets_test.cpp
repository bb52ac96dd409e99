// Pages merged two or four to an A4 sheet, read back by independent readers:
// where each page and its seal render (pdftoppm at 72 dpi, a pixel a point),
// the cut line, the links and bookmarks on the sheets, and the objects the
// pages share (qpdf --json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "e2e_shell.h"
#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

namespace {

using e2e::ExpectSound;
using e2e::Q;
using e2e::Ran;
using e2e::Shell;

double Pt(double mm) { return mm * 72.0 / 25.4; }

std::string Num(double v) { return std::to_string(v); }

// An appearance stream of one colour filling its box.
std::string Fill(const char* colour, double w, double h) {
  return std::string(colour) + " rg 0 0 " + Num(w) + " " + Num(h) + " re f\n";
}

// A one-page file of `w` x `h` points, blue all over, with a yellow square at
// its lower left corner; its annotations: a red stamp that prints, a green
// one hidden, a green one that does not print, and a link.
std::string Invoice(double w, double h, int rotate) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(w) + " " + Num(h) + "] /Rotate " +
                     std::to_string(rotate) + " /Resources << >> /Contents 4 0 R /Annots [5 0 R 7 0 R 8 0 R 9 0 R] >>");
  // The comment makes the content worth deflating on its sheet.
  b.AddStream(4, "", Fill("0 0 1", w, h) + "1 1 0 rg 0 0 20 20 re f\n%" + std::string(200, 'x') + "\n");
  b.AddObject(5, "<< /Type /Annot /Subtype /Stamp /Rect [100 100 140 140] /F 4 /AP << /N 6 0 R >> >>");
  b.AddStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", Fill("1 0 0", 10, 10));
  b.AddObject(7, "<< /Type /Annot /Subtype /Stamp /Rect [200 100 240 140] /F 6 /AP << /N 10 0 R >> >>");
  b.AddObject(8, "<< /Type /Annot /Subtype /Stamp /Rect [300 100 340 140] /F 0 /AP << /N 10 0 R >> >>");
  b.AddObject(9, "<< /Type /Annot /Subtype /Link /Rect [40 40 80 60] /A << /S /URI /URI (https://example.invalid/) >> >>");
  b.AddStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", Fill("0 1 0", 10, 10));
  return b.Build({.trailerExtra = "/Root 1 0 R"});
}

// Two pages sharing one font and one image.
std::string TwoPagesSharing() {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 200] "
                 "/Resources << /Font << /F 5 0 R >> /XObject << /I 6 0 R >> >> >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
  b.AddObject(4, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
  b.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.AddStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
              std::string(1, '\x40'));
  b.AddStream(7, "", "q 100 0 0 100 10 10 cm /I Do Q BT /F 12 Tf 10 150 Td (x) Tj ET\n%" + std::string(200, 'x') + "\n");
  return b.Build({.trailerExtra = "/Root 1 0 R"});
}

struct Pixels {
  int width = 0;
  int height = 0;
  std::string data;
  // The colour at (x, y) in sheet points from the lower left, as "rgb" of
  // 0/1 per channel (above half).
  std::string At(double x, double y) const {
    const int px = static_cast<int>(x);
    const int py = height - 1 - static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return "out";
    const std::size_t at = (static_cast<std::size_t>(py) * width + px) * 3;
    std::string c;
    for (int k = 0; k < 3; ++k) c += static_cast<unsigned char>(data[at + k]) > 127 ? '1' : '0';
    return c;
  }
  // Not white: a grey line counts too.
  bool Marked(int px, int py) const {
    const std::size_t at = (static_cast<std::size_t>(py) * width + px) * 3;
    return static_cast<unsigned char>(data[at]) < 240;
  }
  // The pixels marked in the rows within a point of `y`.
  int MarkedAcross(double y) const {
    int most = 0;
    for (int py = height - 2 - static_cast<int>(y); py <= height - static_cast<int>(y); ++py) {
      int n = 0;
      for (int px = 0; px < width; ++px) n += Marked(px, py) ? 1 : 0;
      most = std::max(most, n);
    }
    return most;
  }
};

class Sheets : public ::testing::Test {
 protected:
  TempDir dir;
  int renders_ = 0;

  std::u16string Write(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }

  std::u16string Merge(const std::vector<std::u16string>& paths, SheetOptions sheets) {
    const std::u16string out = dir / (u"out" + Utf8ToUtf16(std::to_string(renders_++)) + u".pdf");
    std::vector<MergeSource> sources(paths.begin(), paths.end());
    MergeSettings settings;
    settings.sheets = sheets;
    MergeResult result;
    EXPECT_EQ(MergePdfSources(sources, {}, out, settings, result), MergeStatus::Ok);
    ExpectSound(out);
    return out;
  }

  Pixels Render(const std::u16string& pdf, int page) {
    const std::u16string prefix = dir / (u"render" + Utf8ToUtf16(std::to_string(renders_++)));
    const std::string n = std::to_string(page);
    Ran r = Shell("pdftoppm -r 72 -f " + n + " -l " + n + " -singlefile " + Q(pdf) + " " + Q(prefix));
    EXPECT_EQ(r.status, 0) << r.output;
    Pixels p;
    const std::string ppm = ReadFileBytes(prefix + u".ppm");
    std::size_t at = 0;
    auto field = [&]() {
      while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
      const std::size_t start = at;
      while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
      return ppm.substr(start, at - start);
    };
    if (field() != "P6") return p;
    p.width = std::atoi(field().c_str());
    p.height = std::atoi(field().c_str());
    field();
    p.data = ppm.substr(at + 1);
    EXPECT_EQ(p.data.size(), static_cast<std::size_t>(p.width) * p.height * 3);
    return p;
  }

  // qpdf --json read by a short script: one line per item asked for.
  std::string Query(const std::u16string& pdf, const std::string& script) {
    const std::u16string py = dir / u"query.py";
    EXPECT_TRUE(platform::WriteWholeFile(py, std::string(R"PY(
import json, sys
j = json.load(sys.stdin)
objs = j["qpdf"][1]
pages = [p["object"] for p in j["pages"]]
def value(v):
    return objs["obj:" + v]["value"] if isinstance(v, str) and v.endswith(" R") else v
def dict_of(v):
    v = value(v)
    return v["dict"] if isinstance(v, dict) and "dict" in v else v
)PY") + script));
    Ran r = Shell("qpdf --json " + Q(pdf) + " | python3 " + Q(py));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
};

TEST_F(Sheets, PagesSealsLinksAndBookmarksLandInTheirCells) {
  const double invoiceW = Pt(210), invoiceH = Pt(140);
  const std::u16string a = Write(u"a.pdf", Invoice(invoiceW, invoiceH, 0));
  const std::u16string b = Write(u"b.pdf", Invoice(invoiceH, invoiceW, 90));
  const std::u16string big = Write(u"big.pdf", Invoice(Pt(210), Pt(297), 0));
  const std::u16string out = Merge({a, b, big}, {SheetLayout::TwoPerSheet, true});

  const double s = 200.0 / 210;
  const Pixels sheet = Render(out, 1);
  ASSERT_GE(sheet.width, 595);
  ASSERT_GE(sheet.height, 842);
  // The upright invoice: its area, its corner mark and its seal.
  const double ax = Pt(5), ay = Pt(156.083333);
  struct Probe {
    const char* what;
    double x, y;
    const char* colour;
  };
  const double bx = Pt(5), by = Pt(7.583333);
  const Probe probes[] = {
      {"page a", ax + 300 * s, ay + 300 * s, "001"},
      {"a's corner mark", ax + 10 * s, ay + 10 * s, "110"},
      {"a's seal", ax + 120 * s, ay + 120 * s, "100"},
      {"a's hidden stamp left out", ax + 220 * s, ay + 120 * s, "001"},
      {"a's stamp that does not print left out", ax + 320 * s, ay + 120 * s, "001"},
      {"left of a's area", Pt(2.5), ay + 100, "111"},
      {"below a's area, above the cut line", Pt(100), Pt(151), "111"},
      // The turned page: its lower left corner shows at the top left.
      {"page b", bx + 300 * s, by + 200 * s, "001"},
      {"b's corner mark at the top left", bx + 10 * s, by + invoiceH * s - 10 * s, "110"},
      {"b's seal turned with it", bx + 120 * s, by + invoiceH * s - 120 * s, "100"},
      {"above b's area", Pt(100), Pt(146), "111"},
  };
  for (const Probe& p : probes) EXPECT_EQ(sheet.At(p.x, p.y), p.colour) << p.what;
  const int cutPixels = sheet.MarkedAcross(Pt(148.5));
  EXPECT_GT(cutPixels, 100) << "a dashed line across the middle";
  EXPECT_LT(cutPixels, 500) << "dashed, not solid";

  // The A4 page on a sheet of its own, as it is.
  const Pixels own = Render(out, 2);
  EXPECT_EQ(own.At(10 * 1.0 + 1, 10), "110");
  EXPECT_EQ(own.At(120, 120), "100");
  EXPECT_EQ(own.At(300, 800), "001");

  // Links moved with their pages; bookmarks at the top of their cells.
  const std::string found = Query(out, R"PY(
for i, p in enumerate(pages):
    for a in dict_of(p).get("/Annots", []):
        a = dict_of(a)
        print("link", i + 1, " ".join("%.1f" % float(v) for v in value(a["/Rect"])), a["/A"]["/URI"])
root = dict_of(j["qpdf"][1]["trailer"]["value"]["/Root"])
item = dict_of(dict_of(root["/Outlines"])["/First"])
while True:
    d = value(item["/Dest"])
    print("mark", pages.index(d[0]) + 1, d[1], "%.1f %.1f" % (float(d[2]), float(d[3])))
    if "/Next" not in item:
        break
    item = dict_of(item["/Next"])
print("fields" if "/AcroForm" in root else "no fields")
)PY");
  auto rect = [](double x0, double y0, double x1, double y1) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f %.1f", x0, y0, x1, y1);
    return std::string(text);
  };
  const std::string expected =
      "link 1 " + rect(ax + 40 * s, ay + 40 * s, ax + 80 * s, ay + 60 * s) + " u:https://example.invalid/\n" +
      "link 1 " + rect(bx + 40 * s, by + invoiceH * s - 80 * s, bx + 60 * s, by + invoiceH * s - 40 * s) +
      " u:https://example.invalid/\n" + "link 2 40.0 40.0 80.0 60.0 u:https://example.invalid/\n" +
      "mark 1 /XYZ 0.0 841.9\nmark 1 /XYZ 0.0 420.9\nmark 2 /XYZ 0.0 841.9\nno fields\n";
  EXPECT_EQ(found, expected);
}

TEST_F(Sheets, CutLinesCanBeLeftOutAndFourShareASheet) {
  const std::u16string a = Write(u"a.pdf", Invoice(Pt(120), Pt(80), 0));
  const std::u16string out = Merge({a, a, a}, {SheetLayout::FourPerSheet, false});
  const Pixels sheet = Render(out, 1);
  EXPECT_EQ(sheet.MarkedAcross(Pt(148.5)), 0);
  for (int py = 0; py < sheet.height; ++py) ASSERT_FALSE(sheet.Marked(static_cast<int>(Pt(105)), py)) << py;
  // Turned a quarter to fit: 80 x 120 mm centred in each top cell, corner mark at the top left.
  EXPECT_EQ(sheet.At(Pt(12.5) + 10, Pt(282.75) - 10), "110");
  EXPECT_EQ(sheet.At(Pt(117.5) + 10, Pt(282.75) - 10), "110");
  EXPECT_EQ(sheet.At(Pt(12.5) + 10, Pt(134.25) - 10), "110");
  EXPECT_EQ(sheet.At(Pt(117.5) + 10, Pt(134.25) - 10), "111") << "three pages, the fourth cell empty";
}

TEST_F(Sheets, ObjectsPagesShareAreWrittenOnce) {
  const std::u16string two = Write(u"two.pdf", TwoPagesSharing());
  const std::u16string out = Merge({two}, {SheetLayout::FourPerSheet, true});
  const std::string found = Query(out, R"PY(
kinds = {}
filters = set()
for k, v in objs.items():
    d = v["stream"]["dict"] if "stream" in v else v.get("value")
    t = d.get("/Subtype") if isinstance(d, dict) else None
    if t in ("/Type1", "/Image", "/Form"):
        kinds[t] = kinds.get(t, 0) + 1
    if t == "/Form":
        filters.add(d.get("/Filter"))
print(len(pages), kinds.get("/Type1"), kinds.get("/Image"), kinds.get("/Form"), filters)
)PY");
  // One sheet; the font and the image once; a form per page, its content deflated.
  EXPECT_EQ(found, "1 1 1 2 {'/FlateDecode'}\n");
}

// Laid out on sheets, the file still opens with the program's mark, so a
// later batch over the same folder knows it for its own output.
TEST_F(Sheets, TheOutputKeepsTheProgramsMarkInFront) {
  const std::u16string a = Write(u"a.pdf", Invoice(Pt(210), Pt(140), 0));
  const std::u16string b = Write(u"b.pdf", Invoice(Pt(120), Pt(80), 0));
  const std::u16string out = Merge({a, b}, {SheetLayout::TwoPerSheet, true});
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadToolMark(out, names));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.pdf", u"b.pdf"}));
}

}  // namespace
