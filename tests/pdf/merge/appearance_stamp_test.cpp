/*
 * Checks how an annotation's appearance becomes a drawing command on a page. FindAppearanceStamp
 * finds the form and the matrix that fits it to the annotation's rectangle, AddStampToResources
 * gives the form a name, and StampContent writes the command that draws it. StampAnnotation does
 * all of this in one call. The resources are changed in place and carry over between calls, so the
 * names expected depend on the order of calls.
 */
#include "pdf/merge/appearance_stamp.h"

#include <gtest/gtest.h>

#include "merge_test_util.h"

namespace {

using mergetest::Text;

struct FitCase {
  const char* name;
  StampBox rect;
  StampBox bbox;
  StampMatrix formMatrix;
  bool drawn;
  StampMatrix expected;
};

// The form's box is taken through its matrix, the upright box around the result is measured, and
// that is scaled and shifted onto the rect. For the form moved by 50, the box becomes [50 50 60
// 60]; a rect 20 wide gives scale 2, and the shift is 0 - 2 * 50 = -100. A side of zero length in
// either box means there is nothing to draw.
TEST(AppearanceStampTest, TheFormsTransformedBoxIsFittedToTheRect) {
  const FitCase cases[] = {
      {"same size: a translation", {100, 200, 300, 250}, {0, 0, 200, 50}, {}, true, {1, 0, 0, 1, 100, 200}},
      {"larger box: scaled down", {10, 10, 110, 60}, {0, 0, 200, 100}, {}, true, {0.5, 0, 0, 0.5, 10, 10}},
      {"each axis scaled on its own", {0, 0, 100, 100}, {0, 0, 50, 200}, {}, true, {2, 0, 0, 0.5, 0, 0}},
      {"box off the origin", {0, 0, 100, 50}, {-10, -20, 90, 30}, {}, true, {1, 0, 0, 1, 10, 20}},
      // [0 1 -1 0 0 0] turns [0 0 100 50] into [-50 0 0 100].
      {"form turned by its matrix", {200, 300, 250, 400}, {0, 0, 100, 50}, {0, 1, -1, 0, 0, 0}, true,
       {1, 0, 0, 1, 250, 300}},
      {"form moved by its matrix", {0, 0, 20, 20}, {0, 0, 10, 10}, {1, 0, 0, 1, 50, 50}, true,
       {2, 0, 0, 2, -100, -100}},
      {"form scaled by its matrix", {0, 0, 100, 100}, {0, 0, 100, 100}, {2, 0, 0, 4, 0, 0}, true,
       {0.5, 0, 0, 0.25, 0, 0}},
      {"box without width", {0, 0, 10, 10}, {5, 0, 5, 10}, {}, false, {}},
      {"rect without height", {0, 3, 10, 3}, {0, 0, 10, 10}, {}, false, {}},
      {"matrix folding the box flat", {0, 0, 10, 10}, {0, 0, 10, 10}, {1, 0, 2, 0, 0, 0}, false, {}},
  };
  for (const FitCase& c : cases) {
    // The nines would show up in the comparison if the fit left an element unset.
    StampMatrix out{9, 9, 9, 9, 9, 9};
    ASSERT_EQ(FitAppearanceToRect(c.rect, c.bbox, c.formMatrix, out), c.drawn) << c.name;
    if (!c.drawn) continue;
    EXPECT_EQ(StampContent(out, "A"), StampContent(c.expected, "A")) << c.name;
    EXPECT_DOUBLE_EQ(out.a, c.expected.a) << c.name;
    EXPECT_DOUBLE_EQ(out.d, c.expected.d) << c.name;
    EXPECT_DOUBLE_EQ(out.e, c.expected.e) << c.name;
    EXPECT_DOUBLE_EQ(out.f, c.expected.f) << c.name;
    // Even for the turned form the fit has no rotation of its own: drawing the form applies its
    // matrix as well, so turning here would turn it twice.
    EXPECT_EQ(out.b, 0.0) << c.name;
    EXPECT_EQ(out.c, 0.0) << c.name;
  }
}

// Printing needs the Print flag, while showing is on by default. Hidden stops both, and NoView
// stops showing alone, so an annotation can print without being seen on screen.
TEST(AppearanceStampTest, FlagsDecidePrintingAndShowing) {
  struct {
    std::int32_t flags;
    bool prints;
    bool shows;
  } cases[] = {
      {0, false, true},
      {kAnnotationPrint, true, true},
      {kAnnotationPrint | kAnnotationHidden, false, false},
      {kAnnotationPrint | kAnnotationNoView, true, false},
      {kAnnotationHidden, false, false},
      {kAnnotationNoView, false, false},
      {kAnnotationPrint | 1 | 8, true, true},  // Invisible and NoZoom leave both alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnnotationPrints(c.flags), c.prints) << c.flags;
    EXPECT_EQ(AnnotationShows(c.flags), c.shows) << c.flags;
  }
}

class FindAppearanceTest : public ::testing::Test {
 protected:
  // Has to run before a test uses doc; the fixture is created anew for each test.
  void Load(pdftest::PdfBuilder& b) { ASSERT_TRUE(doc.OpenFromBytes(mergetest::BuildWithRoot(b))); }
  PdfDocument doc;
};

// Annotations as files hold them: the appearance behind references, a state
// dictionary picked by /AS, rectangles with their corners in any order.
TEST_F(FindAppearanceTest, NormalAppearanceAndMatrixAreFound) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddStream(10, "/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Matrix [1 0 0 1 0 0]", "0 0 1 rg");
  b.AddStream(11, "/Subtype /Form /BBox 13 0 R", "1 0 0 rg");
  // This object serves as a whole /AP value. Its /N is a dictionary of states, not a stream, so
  // /AS is needed to choose between them.
  b.AddObject(12, "<< /N << /On 11 0 R /Off 10 0 R >> >>");
  b.AddObject(13, "[0 0 20 20]");
  b.AddObject(14, "14 0 obj");  // not a stream
  b.AddObject(15, "10 0 R");
  Load(b);

  // In the first case the corners are sorted to [100 200 300 250]. That is 200 by 50 over a box of
  // 100 by 50, which gives scales 2 and 1 and a shift to 100, 200.
  struct {
    const char* name;
    const char* annotation;
    bool found;
    std::string form;
    std::string content;
  } cases[] = {
      {"stream by reference", "<< /F 4 /Rect [300 250 100 200] /AP << /N 10 0 R >> >>", true, "10 0 R",
       "q 2 0 0 1 100 200 cm /X Do Q\n"},
      {"reference to a reference", "<< /Rect [0 0 50 25] /AP << /N 15 0 R >> >>", true, "10 0 R",
       "q 0.5 0 0 0.5 0 0 cm /X Do Q\n"},
      {"state picked by /AS, box behind a reference", "<< /Rect [10 10 30 30] /AS /On /AP 12 0 R >>", true,
       "11 0 R", "q 1 0 0 1 10 10 cm /X Do Q\n"},
      {"state missing", "<< /Rect [10 10 30 30] /AS /Gone /AP 12 0 R >>", false, "", ""},
      {"states without /AS", "<< /Rect [10 10 30 30] /AP 12 0 R >>", false, "", ""},
      {"no appearance", "<< /Rect [10 10 30 30] >>", false, "", ""},
      {"appearance not a stream", "<< /Rect [10 10 30 30] /AP << /N 14 0 R >> >>", false, "", ""},
      {"no rect", "<< /AP << /N 10 0 R >> >>", false, "", ""},
  };
  for (const auto& c : cases) {
    // The annotation is parsed in a small document of its own, but its references are followed in
    // `doc`, which is what FindAppearanceStamp receives.
    PdfDocument values;
    pdftest::PdfBuilder v;
    v.AddObject(1, c.annotation);
    ASSERT_TRUE(values.OpenFromBytes(v.Build()));
    const PdfObject annotation = values.GetObject(1);
    ASSERT_EQ(annotation.kind, PdfKind::Dictionary) << c.name;
    AppearanceStamp stamp;
    ASSERT_EQ(FindAppearanceStamp(doc, annotation, stamp), c.found) << c.name;
    if (!c.found) continue;
    // The reference reported is the one that leads straight to the stream: an /N of 15 0 R comes
    // back as 10 0 R.
    EXPECT_EQ(Text(stamp.form), c.form) << c.name;
    EXPECT_EQ(StampContent(stamp.matrix, "X"), c.content) << c.name;
  }
}

TEST_F(FindAppearanceTest, StampNamesAFreeXObjectWithoutChangingASharedDictionary) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  // TxAp1 is taken already, so the next stamp has to move on to TxAp2.
  b.AddObject(20, "<< /TxAp1 30 0 R /Im0 31 0 R >>");
  Load(b);
  PdfObject resources = mergetest::Dict({{"XObject", MakeReference(20)}, {"Font", MakeReference(40)}});
  EXPECT_EQ(AddStampToResources(doc, resources, MakeReference(50)), "TxAp2");
  // Numbering is separate for each prefix and starts at 1, whatever the other names have reached.
  EXPECT_EQ(AddStampToResources(doc, resources, MakeReference(51), "Seal"), "Seal1");
  EXPECT_EQ(Text(resources),
            "<</XObject <</TxAp1 30 0 R /Im0 31 0 R /TxAp2 50 0 R /Seal1 51 0 R >> /Font 40 0 R >>");
  // The /XObject dictionary was reached through a reference, so the new names go into a copy held
  // by `resources`. Writing to object 20 would change whatever else refers to it.
  EXPECT_EQ(Text(doc.GetObject(20)), "<</TxAp1 30 0 R /Im0 31 0 R >>");

  // A value that is not yet a dictionary is turned into one.
  PdfObject none;
  EXPECT_EQ(AddStampToResources(doc, none, MakeReference(7)), "TxAp1");
  EXPECT_EQ(Text(none), "<</XObject <</TxAp1 7 0 R >> >>");
}

TEST_F(FindAppearanceTest, StampAnnotationDrawsOnlyWhatHasAnAppearance) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddStream(10, "/Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg");
  Load(b);
  PdfObject resources = mergetest::Dict({{"ProcSet", MakeArray()}});
  const PdfObject seal = mergetest::Dict({{"Rect", mergetest::Arr({MakeNumber(5), MakeNumber(5), MakeNumber(25),
                                                                   MakeNumber(15)})},
                                          {"AP", mergetest::Dict({{"N", MakeReference(10)}})}});
  // The rect is 20 by 10 and the box 10 by 10, hence scales 2 and 1 from the corner 5, 5.
  EXPECT_EQ(StampAnnotation(doc, seal, resources), "q 2 0 0 1 5 5 cm /TxAp1 Do Q\n");
  EXPECT_EQ(Text(resources), "<</ProcSet [] /XObject <</TxAp1 10 0 R >> >>");
  const PdfObject bare = mergetest::Dict({{"Rect", mergetest::Arr({MakeNumber(0), MakeNumber(0), MakeNumber(1),
                                                                   MakeNumber(1)})}});
  // Without an appearance the content is empty and no name is used up, so the resources stay as
  // the first stamp left them.
  EXPECT_EQ(StampAnnotation(doc, bare, resources), "");
  EXPECT_EQ(Text(resources), "<</ProcSet [] /XObject <</TxAp1 10 0 R >> >>");
}

}  // namespace
