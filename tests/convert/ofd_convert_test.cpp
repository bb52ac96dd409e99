#include "convert/ofd_to_pdf.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pdf/read/document.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace {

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
  for (const PdfObject& kid : kids->value.items) {
    const PdfObject page = doc.GetObject(kid.refNum);
    const PdfDictEntry* box = DictFind(page, "MediaBox");
    if (box && box->value.items.size() == 4) sizes.emplace_back(box->value.items[2].number, box->value.items[3].number);
  }
  return sizes;
}

constexpr double Pt(double mm) { return mm * 72 / 25.4; }

struct FixtureCase {
  const char16_t* file;
  std::vector<std::pair<double, double>> pagesMm;
  std::int32_t images;  // image objects, soft masks included
  std::vector<std::string> missing;
};

TEST(OfdConvert, FixturesConvertWithTheirPagesImagesAndOriginal) {
  const FixtureCase cases[] = {
      // Template media (PNG passed through, BMP, PNG with alpha and its mask).
      {u"ofd/features.ofd", {{210, 297}, {297, 210}}, 4, {}},
      {u"ofd/seal_v4_png.ofd", {{210, 140}}, 2, {}},  // the seal: a PNG with alpha
      {u"ofd/seal_v1_ofd.ofd", {{210, 140}}, 0, {}},  // the seal: paths of its own package
      {u"ofd/missing_image.ofd", {{100, 100}}, 0, {"Res/gone.png", "Pages/Page_9/Content.xml"}},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)).c_str());
    const std::string package = ReadFileBytes(TestDataPath(c.file));
    ASSERT_FALSE(package.empty());
    OfdConversion out;
    std::u16string error;
    ASSERT_TRUE(ConvertOfdBytes(package, u"原件.ofd", out, error));
    EXPECT_TRUE(error.empty());
    const auto sizes = PageSizes(out.pdf);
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
    EXPECT_EQ(CountOf(out.pdf, "/Subtype /FileAttachment"), 1);
  }
}

TEST(OfdConvert, HostilePackagesEndWithTheDamagedText) {
  const std::string ns(kOfdNs);
  std::string manyPages = "<ofd:Document " + ns + "><ofd:Pages>";
  for (int i = 0; i < 20001; ++i) manyPages += "<ofd:Page ID=\"1\" BaseLoc=\"p.xml\"/>";
  manyPages += "</ofd:Pages></ofd:Document>";
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "<ofd:PageBlock ID=\"1\">";
  for (int i = 0; i < 70; ++i) deep += "</ofd:PageBlock>";
  ZipBuilderEntry bomb;
  bomb.name = "Doc_0/Res/bomb.png";
  bomb.data = std::string(1 << 20, '\0');
  bomb.declaredSize = std::int64_t{250} << 20;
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
    std::u16string error;
    EXPECT_FALSE(ConvertOfdBytes(c.bytes, u"x.ofd", out, error));
    EXPECT_EQ(error, kTextOfdDamaged);
  }
}

}  // namespace
