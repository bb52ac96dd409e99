/*
 * Checks how signed signature widgets leave a page when it is merged: their fields go from the
 * form, their appearance is drawn into the page's content, and the signed source is attached
 * whole. The fixture builds one document and runs CollectSourcePages on it before each of its
 * tests, so those tests just read the finished merger state and the imported page. The last test
 * stands apart: it puts small field dictionaries to IsSignedSignatureField without a merge.
 */
#include "pdf/merge/signed_signatures.h"

#include <gtest/gtest.h>

#include "merge_test_util.h"
#include "pdf/merge/page_collection.h"

namespace {

using mergetest::ObjectText;
using mergetest::Text;

// Imported objects are numbered upward from kFirstImportedObject and stored in that order, so the
// number less that base is the index. The reference must name an imported object; at() throws for
// an index outside the list.
const PdfObject& Held(const PdfMerger& state, const PdfObject& reference) {
  return state.objects.at(static_cast<std::size_t>(reference.refNum - kFirstImportedObject));
}

// One page holding every kind of widget a signed invoice comes with, beside
// a link; only the signed signatures leave.
class SignedSignaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdftest::PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R 9 0 R 11 0 R 13 0 R] "
                   "/SigFlags 3 >> >>");
    // The font hangs on the page tree node, so the page merely inherits it. Giving the page an
    // /XObject entry for the seals must not cut it off from that font.
    b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 20 0 R >> >> >>");
    b.AddObject(3, "<< /Type /Page /MediaBox [0 0 600 400] /Contents 4 0 R "
                   "/Annots [5 0 R 8 0 R 9 0 R 10 0 R 12 0 R 13 0 R] >>");
    b.AddStream(4, "", "BT /F1 12 Tf (invoice) Tj ET");
    // Signed, the field and its widget in one; the seal scaled twice.
    b.AddObject(5, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Seal) /F 4 /Rect [400 40 520 160] "
                   "/V 7 0 R /AP << /N 6 0 R >> >>");
    b.AddStream(6, "/Subtype /Form /BBox [0 0 60 60]", "1 0 0 rg 5 5 50 50 re f");
    b.AddObject(7, "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <00> /ByteRange [0 1 2 3] >>");
    // Unsigned signature field and a filled text field: kept.
    b.AddObject(8, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Empty) /F 4 /Rect [0 0 10 10] >>");
    b.AddObject(9, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (x) /F 4 /Rect [0 20 10 30] >>");
    b.AddObject(10, "<< /Type /Annot /Subtype /Link /Rect [0 40 10 50] /Dest [3 0 R /Fit] >>");
    // Signed, the widget a kid of its field, which holds /FT and /V.
    b.AddObject(11, "<< /FT /Sig /T (Second) /V 7 0 R /Kids [12 0 R] >>");
    b.AddObject(12, "<< /Type /Annot /Subtype /Widget /Parent 11 0 R /F 4 /Rect [10 10 30 20] "
                    "/AP << /N 6 0 R >> >>");
    // Signed but hidden: leaves without being drawn.
    b.AddObject(13, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Hidden) /F 6 /Rect [0 0 60 60] "
                    "/V 7 0 R /AP << /N 6 0 R >> >>");
    b.AddObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    bytes = mergetest::BuildWithRoot(b);
    // A fatal assertion ends SetUp and gtest then skips the test body, so no test looks at a page
    // that was never imported.
    ASSERT_TRUE(doc.OpenFromBytes(bytes));
    ASSERT_TRUE(CollectSourcePages(state, doc, u"票据/签名发票.pdf"));
    ASSERT_EQ(state.pageRefs.size(), 1u);
    page = Held(state, state.pageRefs[0]);
  }

  // The /T of the field behind each merged reference in `list`, or the
  // annotation's /Subtype where it has no /T.
  std::vector<std::string> Names(const PdfObject& list) {
    std::vector<std::string> out;
    for (const PdfObject& item : list.items) {
      const PdfObject& value = Held(state, item);
      const PdfDictEntry* title = DictFind(value, "T");
      // Text writes a name with its slash, so the link comes out as "/Link", while a title is the
      // bare string.
      out.push_back(title ? title->value.text : Text(DictFind(value, "Subtype")->value));
    }
    return out;
  }

  std::string bytes;
  PdfDocument doc;
  PdfMerger state;
  PdfObject page;
};

TEST_F(SignedSignaturesTest, SignedWidgetsLeaveThePageAndTheFormOthersStay) {
  EXPECT_EQ(Names(DictFind(page, "Annots")->value), (std::vector<std::string>{"Empty", "Name", "/Link"}));
  EXPECT_EQ(Names(state.form.fields), (std::vector<std::string>{"Empty", "Name"}));
  // These are object numbers of the source file, and of widgets, not fields: for field 11 its kid
  // 12 is recorded.
  EXPECT_EQ(state.signatureWidgets, (std::set<std::int32_t>{5, 12, 13}));
}

TEST_F(SignedSignaturesTest, SealsAreDrawnAfterThePageInItsOwnSpace) {
  const PdfObject& contents = DictFind(page, "Contents")->value;
  ASSERT_EQ(contents.kind, PdfKind::Array);
  ASSERT_EQ(contents.items.size(), 3u);
  // This q and the Q that opens the third stream enclose the page's own content, so a matrix or
  // colour it leaves set cannot reach the seals.
  EXPECT_EQ(Held(state, contents.items[0]).streamData.view(), "q\n");
  EXPECT_EQ(Held(state, contents.items[1]).streamData.view(), "BT /F1 12 Tf (invoice) Tj ET");
  // Each matrix maps the form's 60 by 60 box onto the widget's /Rect. The first is 120 by 120 at
  // 400 40, giving 120 / 60 = 2; the second is 20 by 10 at 10 10, giving 20 / 60 = 0.33333 and 10
  // / 60 = 0.16667. Object 13 has /F 6, print (4) plus hidden (2), and adds no Do.
  EXPECT_EQ(Held(state, contents.items[2]).streamData.view(),
            "\nQ\nq 2 0 0 2 400 40 cm /TxAp1 Do Q\nq 0.33333 0 0 0.16667 10 10 cm /TxAp2 Do Q\n");
  // The inherited fonts stay beside the seals, which name the one form.
  const PdfObject& resources = DictFind(page, "Resources")->value;
  ASSERT_EQ(resources.kind, PdfKind::Dictionary);
  const PdfObject& xobjects = DictFind(resources, "XObject")->value;
  const PdfObject& font = DictFind(DictFind(resources, "Font")->value, "F1")->value;
  EXPECT_EQ(ObjectText(state, font.refNum), "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const PdfObject& first = DictFind(xobjects, "TxAp1")->value;
  // Both widgets name object 6 as their appearance, so the two resource names must lead to one
  // imported form, not to two copies.
  EXPECT_EQ(Text(first), Text(DictFind(xobjects, "TxAp2")->value));
  EXPECT_EQ(Held(state, first).streamData.view(), "1 0 0 rg 5 5 50 50 re f");
}

TEST_F(SignedSignaturesTest, TheSignedFileIsAttachedAsItsSource) {
  ASSERT_EQ(state.catalogParts.attachments.size(), 1u);
  const auto& [name, file] = state.catalogParts.attachments[0];
  EXPECT_EQ(name, MakeTextString(u"签名发票.pdf").text);
  ASSERT_EQ(state.catalogParts.associatedFiles.size(), 1u);
  EXPECT_EQ(Text(state.catalogParts.associatedFiles[0]), Text(file));
  const PdfObject& dictionary = Held(state, file);
  EXPECT_EQ(Text(DictFind(dictionary, "AFRelationship")->value), "/Source");
  EXPECT_EQ(DictFind(dictionary, "UF")->value.text, name);
  const PdfObject& embedded = Held(state, DictFind(DictFind(dictionary, "EF")->value, "F")->value);
  // A signature covers byte ranges of the file, so a copy that was parsed and written again would
  // no longer verify.
  EXPECT_TRUE(embedded.streamData.view() == bytes) << "byte for byte";
  EXPECT_EQ(DictFind(DictFind(embedded, "Params")->value, "Size")->value.number, static_cast<double>(bytes.size()));
}

TEST(SignedSignatureFieldTest, ASignatureIsTheNearestTypeAndValue) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /FT /Sig /V 9 0 R >>");
  b.AddObject(2, "<< /FT /Sig >>");
  b.AddObject(3, "<< /Parent 1 0 R >>");
  b.AddObject(4, "<< /FT /Tx /Parent 1 0 R >>");
  b.AddObject(5, "<< /Parent 6 0 R >>");
  b.AddObject(6, "<< /Parent 5 0 R >>");
  b.AddObject(7, "<< /FT /Sig /V null >>");
  b.AddObject(9, "<< /Type /Sig >>");
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  // Type and value are looked up through /Parent and the nearest one counts: 3 takes both from 1,
  // while 4 has its own /Tx and is no signature although its parent is. 2 has no value, and the
  // null in 7 counts as none. 5 and 6 are each other's parent, so the walk upward has to end by
  // itself.
  const std::pair<int, bool> cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {5, false}, {7, false}};
  for (const auto& [number, signed_] : cases)
    EXPECT_EQ(IsSignedSignatureField(doc, doc.GetObject(number)), signed_) << number;
}

}  // namespace
