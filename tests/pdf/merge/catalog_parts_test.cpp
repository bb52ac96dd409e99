// What the merged catalog keeps of the sources' catalogs: named destinations
// turned explicit at import, one /OCProperties and one /AcroForm over all
// sources. Sources are builder files merged as the program merges them,
// read back from the merged file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/diagnostic_fixture.h"

#include "merge_test_util.h"
#include "pdf/merge/form_fields.h"
#include "pdf/merge/merge_pdf_files.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

class CatalogPartsTest : public DiagnosticTest {
 protected:
  // Writes the sources to files and merges them in this order; every one
  // must contribute.
  void Merge(std::initializer_list<pdftest::PdfBuilder*> sources) {
    std::vector<std::u16string> paths;
    for (pdftest::PdfBuilder* source : sources) {
      paths.push_back(dir / (u"in" + std::u16string(1, static_cast<char16_t>(u'1' + paths.size())) + u".pdf"));
      ASSERT_TRUE(platform::WriteWholeFile(paths.back(), mergetest::BuildWithRoot(*source)));
    }
    MergeResult result;
    ASSERT_EQ(MergePdfFiles(paths, {}, dir / u"merged.pdf", result), MergeStatus::Ok);
    EXPECT_EQ(result.mergedSources, paths);
    file = ReadFileBytes(dir / u"merged.pdf");
  }

  // The body of object `number` in the merged file.
  std::string Written(int number) const {
    std::string head(1, '\n');
    head.append(std::to_string(number)).append(" 0 obj\n");
    std::size_t at = file.find(head);
    if (at == std::string::npos) return "(no such object)";
    at += head.size();
    return file.substr(at, file.find("\nendobj\n", at) - at);
  }

  TempDir dir;
  std::string file;
};

// Each name becomes one object of its explicit destination, which every link
// naming it references: a large destination named by many links is written once.
TEST_F(CatalogPartsTest, NamedDestinationsBecomeOneSharedExplicitDestination) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Dests 20 0 R /Names << /Dests 30 0 R >> >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.AddObject(3,
              "<< /Type /Page /Annots [<< /Subtype /Link /Dest /byname >> "
              "<< /Subtype /Link /A << /S /GoTo /D (bystring) >> >> << /Subtype /Link /Dest (missing) >> "
              "<< /Subtype /Link /A << /S /URI /URI (http://example.com/) /D (untouched) >> >> "
              "<< /Subtype /Link /Dest /byname >> << /Subtype /Link /A << /S /GoTo /D (bystring) >> >>] >>");
  b.AddObject(4, "<< /Type /Page >>");
  b.AddObject(20, "<< /byname << /D [4 0 R /Fit] >> >>");
  // A two-level name tree whose second kid leads back to the root.
  b.AddObject(30, "<< /Kids [31 0 R 30 0 R] >>");
  b.AddObject(31, "<< /Kids [32 0 R] >>");
  b.AddObject(32, "<< /Names [(aaa) [3 0 R /Fit] (bystring) 33 0 R] >>");
  b.AddObject(33, "[4 0 R /XYZ 0 0 0]");
  Merge({&b});
  EXPECT_EQ(Written(2), "<</Type /Pages /Kids [6 0 R 4 0 R] /Count 2 >>");
  EXPECT_EQ(Written(6),
            "<</Type /Page /Annots [<</Subtype /Link /Dest 3 0 R >> "
            "<</Subtype /Link /A <</S /GoTo /D 5 0 R >> >> <</Subtype /Link /Dest null >> "
            "<</Subtype /Link /A <</S /URI /URI <687474703A2F2F6578616D706C652E636F6D2F> /D <756E746F7563686564> >> >> "
            "<</Subtype /Link /Dest 3 0 R >> <</Subtype /Link /A <</S /GoTo /D 5 0 R >> >>] "
            "/Parent 2 0 R >>");
  EXPECT_EQ(Written(3), "[4 0 R /Fit]");
  EXPECT_EQ(Written(5), "[4 0 R /XYZ 0 0 0]");
  EXPECT_EQ(Written(4), "<</Type /Page /Parent 2 0 R >>") << "page 4 of the source, reserved by its link";
}

TEST_F(CatalogPartsTest, OneOptionalContentForAllSources) {
  pdftest::PdfBuilder first;
  first.AddObject(1,
                  "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R] "
                  "/D << /ON [10 0 R] /OFF [11 0 R] /Order [10 0 R 11 0 R] >> >> >>");
  first.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  first.AddObject(3, "<< /Type /Page /Resources << /Properties << /a 10 0 R >> >> >>");
  first.AddObject(10, "<< /Type /OCG /Name (one) >>");
  first.AddObject(11, "<< /Type /OCG /Name (two) >>");
  // The second starts from OFF and lists only what it shows; its /D is
  // indirect, its unused group 21 is imported all the same.
  pdftest::PdfBuilder second;
  second.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties 5 0 R >>");
  second.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  second.AddObject(3, "<< /Type /Page /Resources << /Properties << /b 20 0 R >> >> >>");
  second.AddObject(5, "<< /OCGs [20 0 R 21 0 R] /D 6 0 R >>");
  second.AddObject(6, "<< /BaseState /OFF /ON [20 0 R] /RBGroups [[20 0 R 21 0 R]] >>");
  second.AddObject(20, "<< /Type /OCG /Name (three) >>");
  second.AddObject(21, "<< /Type /OCG /Name (four) >>");
  Merge({&first, &second});
  // First source: group 10 -> 3, page 4, group 11 -> 5; second: 20 -> 6,
  // page 7, 21 -> 8; the outline from 9 on.
  EXPECT_EQ(Written(1),
            "<</Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageMode /UseOutlines "
            "/OCProperties <</OCGs [3 0 R 5 0 R 6 0 R 8 0 R] /D <</ON [3 0 R 6 0 R] /OFF [5 0 R 8 0 R] "
            "/Order [3 0 R 5 0 R] /RBGroups [[6 0 R 8 0 R]] >> >> /ViewerPreferences <</DisplayDocTitle true >> "
            "/Metadata 12 0 R >>");
  EXPECT_EQ(Written(5), "<</Type /OCG /Name <74776F> >>");  // (two)
  EXPECT_EQ(Written(8), "<</Type /OCG /Name <666F7572> >>");  // (four)
}

TEST_F(CatalogPartsTest, OneFormWithClashingTopFieldsRenamed) {
  // A field tree (a with the widget kid b), a field that is its own widget
  // with a UTF-16 name, resources and appearance settings.
  auto source = [](const std::string& dr, const std::string& extra) {
    pdftest::PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 12 0 R] " + dr + extra + " >> >>");
    b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.AddObject(3, "<< /Type /Page /Annots [11 0 R 12 0 R] >>");
    b.AddObject(10, "<< /FT /Tx /T (a) /Kids [11 0 R] >>");
    b.AddObject(11, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /T (b) /P 3 0 R >>");
    b.AddObject(12, "<< /Type /Annot /Subtype /Widget /FT /Btn /T <FEFF540D> /P 3 0 R >>");
    return b;
  };
  pdftest::PdfBuilder first = source("/DR << /Font << /Helv 20 0 R >> >>", " /DA (/Helv 0 Tf 0 g)");
  first.AddObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdftest::PdfBuilder second =
      source("/DR << /Font << /Helv 20 0 R /ZaDb 21 0 R >> >>", " /DA (/ZaDb 0 Tf) /NeedAppearances true");
  second.AddObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  second.AddObject(21, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  pdftest::PdfBuilder third = source("", "");
  Merge({&first, &second, &third});
  // Per source: widget b, its field a (through /Parent), the page (reserved
  // by /P), widget 名; the first source's font after them. Strings are
  // written in hexadecimal: 61 = a, 62 = b, 5F32 = _2.
  EXPECT_EQ(Written(3), "<</Type /Annot /Subtype /Widget /Parent 4 0 R /T <62> /P 5 0 R >>");
  EXPECT_EQ(Written(4), "<</FT /Tx /T <61> /Kids [3 0 R] >>");
  EXPECT_EQ(Written(6), "<</Type /Annot /Subtype /Widget /FT /Btn /T <FEFF540D> /P 5 0 R >>");
  EXPECT_EQ(Written(9), "<</FT /Tx /T <615F32> /Kids [8 0 R] >>");
  EXPECT_EQ(Written(11), "<</Type /Annot /Subtype /Widget /FT /Btn /T <FEFF540D005F0032> /P 10 0 R >>");
  EXPECT_EQ(Written(14), "<</FT /Tx /T <615F33> /Kids [13 0 R] >>");
  EXPECT_EQ(Written(16), "<</Type /Annot /Subtype /Widget /FT /Btn /T <FEFF540D005F0033> /P 15 0 R >>");
  // The second source's /Helv loses to the first's; its /ZaDb is new (12).
  // The outline follows the third source's objects.
  EXPECT_EQ(Written(1),
            "<</Type /Catalog /Pages 2 0 R /Outlines 17 0 R /PageMode /UseOutlines "
            "/AcroForm <</Fields [4 0 R 6 0 R 9 0 R 11 0 R 14 0 R 16 0 R] /DR <</Font <</Helv 7 0 R /ZaDb 12 0 R >> >> "
            "/DA <2F48656C76203020546620302067> /NeedAppearances true >> /ViewerPreferences <</DisplayDocTitle true >> "
            "/Metadata 21 0 R >>");
}

TEST(FormFields, SuffixKeepsTheNameEncoding) {
  EXPECT_EQ(FieldNameWithSuffix("name", 2), "name_2");
  EXPECT_EQ(FieldNameWithSuffix(std::string("\xFE\xFF\x54\x0D", 4), 12), std::string("\xFE\xFF\x54\x0D\0_\0" "1\0" "2", 10));
}

}  // namespace
