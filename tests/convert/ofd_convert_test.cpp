/*
 * Feeds OFD packages held in memory to ConvertOfdBytes and checks the PDF, the error text and the
 * list of missing parts that come back. The PDF is examined in two ways: CountOf and plain
 * searches look for markers in its raw bytes, while PageSizes and OutlineLines open it with
 * PdfDocument and follow references from the trailer. Fixture packages must convert, even one with
 * parts missing, and an outline must arrive with its nesting and destinations. Packages built on
 * the spot, each broken in its own way, must be refused with one and the same text.
 */
#include "convert/ofd_to_pdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "base/text.h"

#include "pdf/merge/tool_mark.h"
#include "pdf/read/document.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace {

// The search resumes one byte after each hit, so overlapping matches count too. It sees raw bytes
// only: text inside a compressed stream is not found.
std::int32_t CountOf(const std::string& text, std::string_view what) {
  std::int32_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The pages' media boxes as our own reader sees them, in points.
std::vector<std::pair<double, double>> PageSizes(const std::string& pdf) {
  PdfDocument doc;
  std::vector<std::pair<double, double>> sizes;
  if (!doc.OpenFromBytes(pdf)) return sizes;
  const PdfDictEntry* root = DictFind(doc.Trailer(), "Root");
  if (!root) return sizes;
  const PdfObject catalog = doc.GetObject(root->value.refNum);
  const PdfDictEntry* pages = DictFind(catalog, "Pages");
  if (!pages) return sizes;
  const PdfObject tree = doc.GetObject(pages->value.refNum);
  const PdfDictEntry* kids = DictFind(tree, "Kids");
  if (!kids) return sizes;
  // Only the direct children of the root Pages node are visited; the page tree is expected to be
  // flat.
  for (const PdfObject& kid : kids->value.items) {
    const PdfObject page = doc.GetObject(kid.refNum);
    const PdfDictEntry* box = DictFind(page, "MediaBox");
    // Items 2 and 3 are the upper right corner, which equals width and height only for a box that
    // starts at 0 0.
    if (box && box->value.items.size() == 4) sizes.emplace_back(box->value.items[2].number, box->value.items[3].number);
  }
  return sizes;
}

// An inch is 25.4 mm or 72 points, so an A4 width of 210 mm gives 210 * 72 / 25.4 = 595.28 points.
constexpr double Pt(double mm) { return mm * 72 / 25.4; }

struct FixtureCase {
  const char16_t* file;
  // Width and height of each page expected in the PDF, in page order; a page listed in `missing`
  // has no entry here.
  std::vector<std::pair<double, double>> pagesMm;
  std::int32_t images;  // image objects, soft masks included
  // Compared as a whole with the converter's list, so order and repeats matter. Missing parts do
  // not make the conversion fail.
  std::vector<std::string> missing;
};

TEST(OfdConvert, FixturesConvertWithTheirPagesImagesAndOriginal) {
  const FixtureCase cases[] = {
      // Template media (PNG passed through, BMP, PNG with alpha and its mask).
      {u"ofd/features.ofd", {{210, 297}, {297, 210}}, 4, {}},
      {u"ofd/seal_v4_png.ofd", {{210, 140}}, 2, {}},  // the seal: a PNG with alpha
      {u"ofd/seal_v1_ofd.ofd", {{210, 140}}, 0, {}},  // the seal: paths of its own package
      {u"ofd/seal_file.ofd", {{210, 140}}, 2, {}},    // the seal from its separate file
      {u"ofd/missing_image.ofd", {{100, 100}}, 0, {"Res/gone.png", "Pages/Page_9/Content.xml"}},
  };
  for (const FixtureCase& c : cases) {
    // Copies the UTF-16 path character by character into a narrow string, which keeps it readable
    // because the fixture paths are ASCII.
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)).c_str());
    const std::string package = ReadFileBytes(TestDataPath(c.file));
    // An empty package would make the later search for its bytes in the PDF succeed without
    // proving anything.
    ASSERT_FALSE(package.empty());
    OfdConversion out;
    std::u16string error;
    ASSERT_TRUE(ConvertOfdBytes(package, u"原件.ofd", out, error));
    EXPECT_TRUE(error.empty());
    const auto sizes = PageSizes(out.pdf);
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(sizes.size(), c.pagesMm.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_NEAR(sizes[i].first, Pt(c.pagesMm[i].first), 0.01);
      EXPECT_NEAR(sizes[i].second, Pt(c.pagesMm[i].second), 0.01);
    }
    EXPECT_EQ(CountOf(out.pdf, "/Subtype /Image"), c.images);
    EXPECT_EQ(out.missing, c.missing);
    // The original travels inside, byte for byte, as the PDF's source.
    EXPECT_NE(out.pdf.find(package), std::string::npos);
    EXPECT_EQ(CountOf(out.pdf, "/AFRelationship /Source"), 1);
    // The program's mark behind the header names the package, in the file's one /Info.
    std::vector<std::u16string> names;
    EXPECT_TRUE(ParseToolMark(out.pdf, names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"原件.ofd"});
    EXPECT_EQ(CountOf(out.pdf, "/Producer"), 1);
    EXPECT_EQ(CountOf(out.pdf, "/Subtype /FileAttachment"), 1);
  }
}

// One line per outline item, depth first: its depth, title, /Count and its
// destination with the page as an index and numbers rounded to 0.01 pt.
std::vector<std::string> OutlineLines(const std::string& pdf) {
  std::vector<std::string> lines;
  PdfDocument doc;
  if (!doc.OpenFromBytes(pdf)) return lines;
  const PdfObject catalog = doc.GetObject(DictFind(doc.Trailer(), "Root")->value.refNum);
  const PdfObject tree = doc.GetObject(DictFind(catalog, "Pages")->value.refNum);
  std::map<std::int32_t, std::size_t> pageIndex;
  // The size is taken before the insertion, so the first page gets 0, the second 1 and so on.
  for (const PdfObject& kid : DictFind(tree, "Kids")->value.items) pageIndex.emplace(kid.refNum, pageIndex.size());
  const PdfDictEntry* outlines = DictFind(catalog, "Outlines");
  if (!outlines) return lines;
  const PdfObject root = doc.GetObject(outlines->value.refNum);
  lines.push_back("count " + std::to_string(static_cast<int>(DictFind(root, "Count")->value.number)));
  // A std::function, so that the lambda can call itself by name for the children.
  std::function<void(const PdfObject&, int)> walk = [&](const PdfObject& parent, int depth) {
    const PdfDictEntry* first = DictFind(parent, "First");
    // Object number 0 never names a usable object in a PDF, so it serves as the end of the sibling
    // chain.
    for (std::int32_t n = first ? first->value.refNum : 0; n != 0;) {
      const PdfObject item = doc.GetObject(n);
      std::string line = std::to_string(depth) + " ";
      const std::string& t = DictFind(item, "Title")->value.text;
      std::u16string title;
      // Starts at 2 to step over the byte order mark, then joins big-endian pairs: the bytes 7B 2C
      // become U+7B2C, 第. A single byte left at the end is ignored.
      for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        title += static_cast<char16_t>((static_cast<unsigned char>(t[i]) << 8) | static_cast<unsigned char>(t[i + 1]));
      }
      line += Utf16ToUtf8(title);
      if (const PdfDictEntry* count = DictFind(item, "Count")) {
        line += " count " + std::to_string(static_cast<int>(count->value.number));
      }
      if (const PdfDictEntry* dest = DictFind(item, "Dest")) {
        line += " ->";
        for (const PdfObject& v : dest->value.items) {
          char number[32];
          std::snprintf(number, sizeof number, "%.2f", v.number);
          line += ' ';
          // Pages are written by index, as in p0, so the expected lines do not depend on how the
          // writer numbers its objects.
          if (v.kind == PdfKind::Reference) {
            line += 'p';
            line += std::to_string(pageIndex[v.refNum]);
          } else if (v.kind == PdfKind::Name) {
            line += v.text;
          } else {
            line += v.kind == PdfKind::Null ? "null" : number;
          }
        }
      }
      lines.push_back(line);
      // The item's own line is already stored, so a parent comes before its children and they come
      // before its next sibling.
      walk(item, depth + 1);
      const PdfDictEntry* next = DictFind(item, "Next");
      n = next ? next->value.refNum : 0;
    }
  };
  walk(root, 0);
  return lines;
}

TEST(OfdConvert, OutlineBecomesThePdfsWithViewsOnTheRightPages) {
  const std::string package = ReadFileBytes(TestDataPath(u"ofd/outline.ofd"));
  ASSERT_FALSE(package.empty());
  OfdConversion out;
  std::u16string error;
  ASSERT_TRUE(ConvertOfdBytes(package, u"大纲.ofd", out, error));
  // Page 1 is 100 × 150 mm; page 2 is 200 × 100 mm at (10, 20), so its
  // coordinates are taken from that corner.
  const std::vector<std::string> expected = {
      "count 5",
      "0 第一章 count 2 -> p0 XYZ 56.69 340.16 1.50",
      "1 第一节 -> p1 FitH 198.43",
      "1 第二节 -> p1 FitR 0.00 141.73 283.46 283.46",
      "0 第二章 count -2 -> p2 Fit",  // closed: its two children hidden
      "1 附表 -> p2 FitV 113.39",
      "1 缺页",  // names no page of the document
      "0 无目标",
  };
  // The root count of 5 covers the three top items and the two children of the open chapter, not
  // those of the closed one. Heights are measured up from the page's bottom: 340.16 pt is 120 mm,
  // 30 mm below the top of the 150 mm page, and 198.43 pt is 70 mm, 30 mm below the top of the 100
  // mm page.
  EXPECT_EQ(OutlineLines(out.pdf), expected);
  // Without an outline the PDF has none.
  ASSERT_TRUE(ConvertOfdBytes(ReadFileBytes(TestDataPath(u"ofd/missing_image.ofd")), u"x.ofd", out, error));
  // `out` held the outlined PDF until the second conversion, so this also requires that call to
  // replace the earlier result.
  EXPECT_EQ(out.pdf.find("/Outlines"), std::string::npos);
}

TEST(OfdConvert, HostilePackagesEndWithTheDamagedText) {
  const std::string ns(kOfdNs);
  std::string manyPages = "<ofd:Document " + ns + "><ofd:Pages>";
  for (int i = 0; i < 20001; ++i) manyPages += "<ofd:Page ID=\"1\" BaseLoc=\"p.xml\"/>";
  manyPages += "</ofd:Pages></ofd:Document>";
  std::string deep;
  // Opening and closing tags balance, so the XML is well formed and only its 70 levels of nesting
  // are unusual.
  for (int i = 0; i < 70; ++i) deep += "<ofd:PageBlock ID=\"1\">";
  for (int i = 0; i < 70; ++i) deep += "</ofd:PageBlock>";
  ZipBuilderEntry bomb;
  bomb.name = "Doc_0/Res/bomb.png";
  bomb.data = std::string(1 << 20, '\0');
  // The entry claims 250 MiB, 262,144,000 bytes, while its data is 1 MiB of zeros.
  bomb.declaredSize = std::int64_t{250} << 20;
  // Names Doc_0/Document.xml as the document root. Added alone it makes the case without that
  // part; the cases after it add the part with differing contents.
  const std::string ofdXml = "<ofd:OFD " + ns + "><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"not a package", "%PDF-1.7 this is no zip"},
      {"no OFD.xml", ZipBuilder().Add("Doc_0/Document.xml", "<a/>").Build()},
      {"no DocBody", ZipBuilder().Add("OFD.xml", "<ofd:OFD " + ns + "/>").Build()},
      {"no Document.xml", ZipBuilder().Add("OFD.xml", ofdXml).Build()},
      {"no pages", ZipBuilder().Add("OFD.xml", ofdXml).Add("Doc_0/Document.xml", "<ofd:Document " + ns + "/>").Build()},
      {"every page missing", ZipBuilder()
                                 .Add("OFD.xml", ofdXml)
                                 .Add("Doc_0/Document.xml", "<ofd:Document " + ns +
                                                                "><ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"gone.xml\"/>"
                                                                "</ofd:Pages></ofd:Document>")
                                 .Build()},
      {"too many pages", ZipBuilder().Add("OFD.xml", ofdXml).Add("Doc_0/Document.xml", manyPages).Build()},
      {"nested too deep", BuildOfdPackage(deep)},
      {"a bomb inside", BuildOfdPackage("", "", {bomb})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfdConversion out;
    // Declared anew for each case, so a text left by the previous one cannot satisfy the
    // comparison.
    std::u16string error;
    EXPECT_FALSE(ConvertOfdBytes(c.bytes, u"x.ofd", out, error));
    EXPECT_EQ(error, kTextOfdDamaged);
  }
}

}  // namespace
