#include "pdf/merge/import.h"

#include <gtest/gtest.h>

#include "merge_test_util.h"

namespace {

using mergetest::ObjectText;
using mergetest::PageRefs;
using mergetest::Text;

class ImportTest : public ::testing::Test {
 protected:
  // Loads the builder's file; objects are then imported from `doc`.
  void Load(pdftest::PdfBuilder& b) {
    // Imports go by object number, so object 1 serves as /Root even where it is a page; ValueRules
    // has no object 1 at all.
    pdftest::XrefOptions o;
    o.trailerExtra = "/Root 1 0 R";
    ASSERT_TRUE(doc.OpenFromBytes(b.Build(o)));
  }
  // The number is used twice: to fetch the page and to enter it in `renumber`, so that links met
  // before or after the page resolve to the same merged object.
  void ImportPageNumber(int number, const InheritedAttributes& inherited = {}) {
    ImportPage(state, doc, doc.GetObject(number), inherited, renumber, number);
  }

  PdfDocument doc;
  PdfMerger state;
  // Kept across the imports of a test, so a font shared by two pages is found again on the second.
  // A map fits one source only, as another file reuses the same numbers.
  RenumberMap renumber;
};

TEST_F(ImportTest, EverythingAPageReachesIsNumberedBeforeThePage) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Resources 8 0 R >>");
  b.AddStream(7, "", "BT ET");
  b.AddObject(8, "<< /Font << /F1 9 0 R >> >>");
  b.AddObject(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  Load(b);
  ImportPageNumber(1);
  // Numbers follow the walk: 7 becomes 3, 8 becomes 4, the font 9 found inside 8 becomes 5, and
  // the page takes 6 last. Its source /Parent is dropped and the new one appended at the end.
  ASSERT_EQ(state.objects.size(), 4u);
  EXPECT_EQ(ObjectText(state, 3), "<</Length 5 >>\nstream\nBT ET\nendstream");
  EXPECT_EQ(ObjectText(state, 4), "<</Font <</F1 5 0 R >> >>");
  EXPECT_EQ(ObjectText(state, 5), "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  EXPECT_EQ(ObjectText(state, 6), "<</Type /Page /Contents 3 0 R /Resources 4 0 R /Parent 2 0 R >>");
  EXPECT_EQ(PageRefs(state), "6 0 R");
  EXPECT_EQ(renumber.at(1), 6) << "a page's own number is entered: later links land on it";
  EXPECT_EQ(renumber.at(9), 5);
}

// Content that stops inflating part way is written as the part that
// inflates, uncompressed; whole content and a stream that is no page's
// content stay compressed as they came.
TEST_F(ImportTest, ContentThatInflatesOnlyPartWayKeepsThatPart) {
  const std::string text = "BT /F1 12 Tf (readable) Tj ET\n" + std::string(3000, '%') + "\nq Q\n";
  const std::string deflated = pdftest::Deflate(text);
  const std::string cut = deflated.substr(0, deflated.size() / 2);
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Page /Contents [7 0 R 8 0 R] /Resources << /XObject << /X 9 0 R >> >> >>");
  b.AddStream(7, "/Filter /FlateDecode", cut);
  b.AddStream(8, "/Filter /FlateDecode", deflated);
  b.AddStream(9, "/Subtype /Form /Filter /FlateDecode", cut);
  Load(b);
  ImportPageNumber(1);
  const PdfObject& damaged = state.objects[0];
  EXPECT_EQ(DictFind(damaged, "Filter"), nullptr);
  EXPECT_GT(damaged.streamData.size(), 0u);
  EXPECT_EQ(text.rfind(std::string(damaged.streamData.view()), 0), 0u) << "a prefix of the text";
  EXPECT_EQ(mergetest::Text(DictFind(damaged, "Length")->value), std::to_string(damaged.streamData.size()));
  EXPECT_EQ(state.objects[1].streamData, deflated);
  EXPECT_EQ(state.objects[2].streamData, cut) << "not content: left as it came";
}

// A filter no reader knows, as a damaged name or a damaged word read as a
// string, is FlateDecode when the data inflates (and the content rule then
// applies) and a name of what it says otherwise; a page's content under such
// a filter is nothing readable. Known filters stay as they are.
TEST_F(ImportTest, AFilterNoReaderKnowsIsRepairedOrItsContentDropped) {
  const std::string text = "BT /F1 12 Tf (readable) Tj ET\n" + std::string(3000, '%') + "\nq Q\n";
  const std::string deflated = pdftest::Deflate(text);
  const std::string cut = deflated.substr(0, deflated.size() / 2);
  const struct {
    const char* name;
    bool content;  // the page's content, or a form it uses
    std::string filter;
    std::string data;
    const char* written;  // the /Filter written, "" for none
    std::string writtenData;
  } cases[] = {
      {"flipped word over whole data", true, "-FlateDecode", deflated, "/FlateDecode", deflated},
      {"misspelt name over whole data", true, "/FlateDegode", deflated, "/FlateDecode", deflated},
      {"flipped word over data cut short", true, "-FlateDecode", cut, "", "prefix"},
      {"flipped word first in an array", false, "[-FlateDecode]", deflated, "[/FlateDecode]", deflated},
      {"unknown word after a known name", false, "[/FlateDecode Dct]", deflated, "[/FlateDecode /Dct]", deflated},
      {"unknown word over a form's plain data", false, "Fl4teDecode", text, "/Fl4teDecode", text},
      {"unknown name over a form's plain data", false, "/Fl4teDecode", text, "/Fl4teDecode", text},
      {"unknown name over plain content", true, "/Fl4teDecode", text, "", ""},
      {"known name the merge does not decode", true, "/LZWDecode", text, "/LZWDecode", text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdftest::PdfBuilder b;
    b.AddObject(1, c.content ? "<< /Type /Page /Contents 7 0 R >>"
                             : "<< /Type /Page /Resources << /XObject << /X 7 0 R >> >> >>");
    b.AddStream(7, (c.content ? "" : "/Subtype /Form ") + std::string("/Filter ") + c.filter, c.data);
    PdfDocument source;
    pdftest::XrefOptions o;
    o.trailerExtra = "/Root 1 0 R";
    ASSERT_TRUE(source.OpenFromBytes(b.Build(o)));
    PdfMerger fresh;
    RenumberMap map;
    ImportPage(fresh, source, source.GetObject(1), {}, map, 1);
    const PdfObject& stream = fresh.objects[0];
    ASSERT_EQ(stream.kind, PdfKind::Stream);
    const PdfDictEntry* filter = DictFind(stream, "Filter");
    EXPECT_EQ(filter ? Text(filter->value) : "", c.written);
    if (c.writtenData == "prefix") {
      EXPECT_GT(stream.streamData.size(), 0u);
      EXPECT_EQ(text.rfind(std::string(stream.streamData.view()), 0), 0u) << "a prefix of the text";
    } else {
      EXPECT_EQ(stream.streamData, c.writtenData);
    }
    EXPECT_EQ(Text(DictFind(stream, "Length")->value), std::to_string(stream.streamData.size()));
  }
}

TEST_F(ImportTest, NumberingIsDepthFirstInEntryOrder) {
  pdftest::PdfBuilder b;
  // 10 reaches 11 (which reaches 13) before 12 is met.
  b.AddObject(1, "<< /Type /Page /A 10 0 R /B 12 0 R >>");
  b.AddObject(10, "[11 0 R 12 0 R]");
  b.AddObject(11, "<< /Deep 13 0 R >>");
  b.AddObject(12, "(twelve)");
  b.AddObject(13, "42");
  Load(b);
  ImportPageNumber(1);
  // 10 takes 3, 11 takes 4, 13 takes 5, and only then does the second item of 10 give 12 the
  // number 6. The page's /B later reuses that 6.
  EXPECT_EQ(ObjectText(state, 3), "[4 0 R 6 0 R]");
  EXPECT_EQ(ObjectText(state, 4), "<</Deep 5 0 R >>");
  EXPECT_EQ(ObjectText(state, 5), "42");
  EXPECT_EQ(ObjectText(state, 6), "<7477656C7665>");
  EXPECT_EQ(ObjectText(state, 7), "<</Type /Page /A 3 0 R /B 6 0 R /Parent 2 0 R >>");
}

TEST_F(ImportTest, SharedObjectsOncePerWalkAndOncePerSource) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Page /Resources << /Font << /F 9 0 R >> >> >>");
  b.AddObject(2, "<< /Type /Page /Resources << /Font << /F 9 0 R >> >> >>");
  b.AddObject(9, "<< /Type /Font >>");
  Load(b);
  ImportPageNumber(1);
  ImportPageNumber(2);
  EXPECT_EQ(state.objects.size(), 3u) << "font once, two pages";
  EXPECT_EQ(PageRefs(state), "4 0 R 5 0 R");
  RenumberMap second;  // the next source's walk
  ImportPage(state, doc, doc.GetObject(1), {}, second);
  EXPECT_EQ(state.objects.size(), 5u) << "a second walk imports the font again";
  EXPECT_EQ(ObjectText(state, 6), "<</Type /Font >>");
  EXPECT_EQ(ObjectText(state, 7), "<</Type /Page /Resources <</Font <</F 6 0 R >> >> /Parent 2 0 R >>");
}

TEST_F(ImportTest, ValueRules) {
  pdftest::PdfBuilder b;
  // 10 is entered as 3 before its entries are followed, so the way back from 11 ends at 3 instead
  // of looping. The 5 in the expected text is the new number of the missing parent, equal to its
  // source number by chance.
  b.AddObject(10, "<< /Other 11 0 R /Parent 5 0 R >>");
  b.AddObject(11, "<< /Other 10 0 R >>");
  // /Length points at object 99, which must not come along.
  b.AddObject(20, "<< /Length 99 0 R /Filter /FlateDecode /Parent 1 0 R >>\nstream\n" + std::string(1000, 'z') +
                      "\nendstream");
  b.AddObject(99, "1000");
  b.AddObject(30, "[40 3 R /Fit]");
  b.AddObject(40, "null");
  // Numbered in entry order: the kid's 1 and 2 become 4 and 5, then the outer 3 becomes 6. None of
  // the three exists in the file, hence three nulls.
  b.AddObject(50, "<< /Kids [<< /Parent 1 0 R /Parent 2 0 R /V 1 >>] /Parent 3 0 R >>");
  b.AddObject(60, "61 0 R");
  b.AddObject(61, "62 0 R");
  b.AddObject(62, "true");
  b.AddObject(70, "<< /Type /Pages /Parent 71 0 R /Count 0 >>");
  Load(b);
  const struct {
    const char* name;
    int source;
    std::vector<std::string> written;  // from the first new number on
  } cases[] = {
      {"objects referencing each other", 10, {"<</Other 4 0 R /Parent 5 0 R >>", "<</Other 3 0 R >>", "null"}},
      {"missing object becomes null", 77, {"null"}},
      {"stream length direct and last", 20,
       {"<</Filter /FlateDecode /Length 1000 >>\nstream\n" + std::string(1000, 'z') + "\nendstream"}},
      {"generation becomes 0", 30, {"[4 0 R /Fit]", "null"}},
      // Field trees keep theirs (the two /Parent of the kid both come along).
      {"parent kept outside the page tree", 50,
       {"<</Kids [<</Parent 4 0 R /Parent 5 0 R /V 1 >>] /Parent 6 0 R >>", "null", "null", "null"}},
      {"parent dropped from a page-tree node", 70, {"<</Type /Pages /Count 0 >>"}},
      {"indirect chain", 60, {"4 0 R", "5 0 R", "true"}},
  };
  for (const auto& c : cases) {
    // A fresh state and map make every case start at 3. The repeated import must find that 3 in
    // the map and add nothing, which the object count confirms.
    PdfMerger fresh;
    RenumberMap map;
    EXPECT_EQ(ImportObject(fresh, doc, c.source, map), 3) << c.name;
    EXPECT_EQ(ImportObject(fresh, doc, c.source, map), 3) << c.name << ": second meeting";
    ASSERT_EQ(fresh.objects.size(), c.written.size()) << c.name;
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      EXPECT_EQ(ObjectText(fresh, static_cast<int>(i) + 3), c.written[i]) << c.name << " object " << i + 3;
    }
    EXPECT_EQ(map.count(99), 0u) << c.name;
  }
}

TEST_F(ImportTest, InheritedAttributesParentAndDestinations) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Page /Parent 2 0 R /CropBox [0 0 10 10] /Parent 7 0 R /Annots [5 0 R] >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  b.AddObject(5, "<< /Type /Annot /Subtype /Link /Dest [3 0 R /Fit] /P 1 0 R /Parent 9 0 R >>");
  b.AddStream(6, "", "q Q");
  Load(b);
  InheritedAttributes inherited;
  // Inherited values only fill gaps: the page's own /CropBox wins, while /MediaBox and /Rotate
  // follow its own entries, in that order although Rotate is set first here.
  inherited["Rotate"] = MakeNumber(90);
  inherited["MediaBox"] = MakeName("Box");
  inherited["CropBox"] = MakeName("NotUsed");
  ImportPageNumber(1, inherited);
  ImportPageNumber(3);
  // The link's /Dest and /P name the pages themselves: page 3 gets the number
  // its link reserved (4), page 1 the one its own /P reserved (5); neither is
  // copied. The annotation keeps its /Parent (missing here: null).
  EXPECT_EQ(ObjectText(state, 3), "<</Type /Annot /Subtype /Link /Dest [4 0 R /Fit] /P 5 0 R /Parent 6 0 R >>");
  EXPECT_EQ(ObjectText(state, 4), "<</Type /Page /Contents 7 0 R /Parent 2 0 R >>");
  EXPECT_EQ(ObjectText(state, 5),
            "<</Type /Page /CropBox [0 0 10 10] /Annots [3 0 R] /MediaBox /Box /Rotate 90 /Parent 2 0 R >>");
  EXPECT_EQ(ObjectText(state, 6), "null");
  EXPECT_EQ(ObjectText(state, 7), "<</Length 3 >>\nstream\nq Q\nendstream");
  EXPECT_EQ(PageRefs(state), "5 0 R 4 0 R");
  EXPECT_TRUE(state.links.reservedPages.empty());
  // A link back to a page already imported names it too.
  PdfObject back = ImportValue(state, doc, mergetest::Arr({MakeReference(1), MakeName("Fit")}), renumber);
  EXPECT_EQ(Text(back), "[5 0 R /Fit]");

  // Page 3 never imported (a rebuilt file that lost it): the link stays, its
  // destination becomes null.
  PdfMerger lone;
  RenumberMap map;
  ImportPage(lone, doc, doc.GetObject(1), {}, map, 1);
  EXPECT_EQ(lone.links.reservedPages.size(), 1u);
  // Belongs after the last page import, since a reservation can still be filled until then. Page 1
  // has claimed its 5, so /P survives and only the 4 held for page 3 is nulled.
  DropLinksToUnmergedPages(lone);
  EXPECT_EQ(ObjectText(lone, 3), "<</Type /Annot /Subtype /Link /Dest [null /Fit] /P 5 0 R /Parent 6 0 R >>");
  EXPECT_TRUE(lone.links.reservedPages.empty());
}

TEST_F(ImportTest, LongChainsAndDeepValuesDoNotExhaustTheStack) {
  constexpr int kChain = 50000;
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Page /Next 2 0 R >>");
  for (int i = 2; i < kChain; ++i) b.AddObject(i, "<< /Next " + std::to_string(i + 1) + " 0 R >>");
  b.AddObject(kChain, "(end)");
  Load(b);
  ImportPageNumber(1);
  // Each chain object moves up by one: 2 to 50000 become 3 to 50001, and the page takes 50002
  // after them.
  ASSERT_EQ(state.objects.size(), static_cast<std::size_t>(kChain));
  EXPECT_EQ(ObjectText(state, 3), "<</Next 4 0 R >>");
  EXPECT_EQ(ObjectText(state, kChain + 1), "<656E64>");
  EXPECT_EQ(PageRefs(state), std::to_string(kChain + 2) + " 0 R");

  // A deeply nested value built in memory (deeper than any parser allows).
  PdfObject deep = MakeReference(kChain);
  for (int i = 0; i < 100000; ++i) {
    PdfObject wrap;
    wrap.kind = i % 2 ? PdfKind::Array : PdfKind::Dictionary;
    if (wrap.kind == PdfKind::Array) {
      wrap.items.push_back(std::move(deep));
    } else {
      // /K goes in front so that the loop below can follow entries[0] inward; the /Parent after it
      // is a plain number and adds no object.
      wrap.entries.push_back(PdfDictEntry{"K", std::move(deep)});
      wrap.entries.push_back(PdfDictEntry{"Parent", MakeNumber(1)});
    }
    deep = std::move(wrap);
  }
  PdfMerger fresh;
  RenumberMap map;
  PdfObject imported = ImportValue(fresh, doc, std::move(deep), map);
  EXPECT_EQ(fresh.objects.size(), 1u);
  const PdfObject* at = &imported;
  int depth = 0;
  while (at->kind != PdfKind::Reference) {
    at = at->kind == PdfKind::Array ? &at->items[0] : &at->entries[0].value;
    ++depth;
  }
  EXPECT_EQ(depth, 100000) << "the nesting kept";
  EXPECT_EQ(at->refNum, 3);
  // Taken apart level by level: the recursive destructor of a value this deep
  // would need the stack this test is about.
  while (imported.kind != PdfKind::Reference) {
    // The child is moved out first, because assigning it straight from inside `imported` could
    // destroy the source of the move midway.
    PdfObject inner = imported.kind == PdfKind::Array ? std::move(imported.items[0]) : std::move(imported.entries[0].value);
    imported = std::move(inner);
  }
}

}  // namespace
