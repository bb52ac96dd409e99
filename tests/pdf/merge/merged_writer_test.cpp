/*
 * Writes merge states built by hand through WriteMergedPdf and compares the resulting bytes,
 * object bodies and cross-reference table with fixed expectations. The expected numbers follow one
 * layout: 1 is the catalog, 2 the page tree, state.objects start at 3, then come the outline and
 * its items if there are bookmarks, then the metadata, and last the document information. A test
 * fills a state, may flush parts of it early or join it from blocks, and then writes it, so that
 * these routes can be compared with the plain one.
 */
#include "pdf/merge/merged_writer.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"
#include "merge_test_util.h"

namespace {

using mergetest::Arr;
using mergetest::Dict;
using mergetest::Str;

// The state that importing one page with an inherited media box leaves.
PdfMerger OnePageState() {
  PdfMerger state;
  state.merged.title = u"merged";
  state.objects.push_back(Dict({{"Type", MakeName("Page")},
                                {"MediaBox", Arr({MakeNumber(0), MakeNumber(0), MakeNumber(612), MakeNumber(792)})},
                                {"Parent", MakeReference(2)}}));
  state.pageRefs.push_back(MakeReference(3));
  state.bookmarks.push_back(Bookmark{u"a", 3, {}});
  return state;
}

PdfObject Stream(std::string data) {
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  // The length is read before the next line moves the data away; after the move data.size() could
  // no longer be relied on.
  stream.entries.push_back({"Length", MakeNumber(static_cast<double>(data.size()))});
  stream.streamData = std::move(data);
  return stream;
}

// The body line of object `number` in a written file.
std::string ObjectBody(const std::string& file, int number) {
  // The leading line break keeps a search for object 1 from stopping inside the header of object
  // 11.
  std::string header = "\n";
  header.append(std::to_string(number)).append(" 0 obj\n");
  std::size_t at = file.find(header);
  if (at == std::string::npos) return "(missing)";
  at += header.size();
  return file.substr(at, file.find("\nendobj\n", at) - at);
}

// Every cross-reference entry must name the byte where its object's header starts.
void ExpectOffsetsPointAtHeaders(const std::string& file, int objects) {
  // The last match is taken because stream data earlier in the file could hold the same text.
  std::size_t xref = file.rfind("xref\n0 ");
  ASSERT_NE(xref, std::string::npos);
  std::size_t startxref = file.rfind("startxref\n");
  // Ten characters skip the word startxref with its line break, and seven at the end drop a line
  // break and the %%EOF line, which leaves the bare decimal offset.
  EXPECT_EQ(file.substr(startxref + 10, file.size() - startxref - 10 - 7), std::to_string(xref));
  std::size_t line = file.find('\n', xref + 5) + 1 + 20;  // past "0 n" and the free entry
  // Entries are 20 bytes each, ten digits of offset and the ten bytes checked below, so entry k is
  // reached by stepping, with no search for line ends.
  for (int k = 1; k <= objects; ++k, line += 20) {
    std::size_t offset = std::stoull(file.substr(line, 10));
    ASSERT_EQ(file.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
    ASSERT_EQ(file.substr(line + 10, 10), " 00000 n \n");
  }
  // The trailer directly after the last entry proves that the table holds no more than `objects`
  // used entries.
  EXPECT_EQ(file.compare(line, 8, "trailer\n"), 0);
}

class MergedWriterTest : public ::testing::Test {
 protected:
  // The file WriteMergedPdf writes for `state`, each call into a file of its own.
  std::string Written(PdfMerger& state, platform::PiecewiseFile* spill = nullptr) {
    const std::u16string out = dir / (u"out" + std::u16string(1, static_cast<char16_t>(u'a' + files++)) + u".pdf");
    EXPECT_TRUE(WriteMergedPdf(state, out, kMaxMergedFileBytes, spill));
    return ReadFileBytes(out);
  }
  // Takes temporaries. Inside, the named parameter is an lvalue, so the call picks the overload
  // above and does not recurse.
  std::string Written(PdfMerger&& state) { return Written(state); }

  TempDir dir;
  int files = 0;
};

TEST_F(MergedWriterTest, OnePageExampleToTheByte) {
  std::string file = Written(OnePageState());
  // The example, its mark naming no input.
  EXPECT_EQ(file.size(), 1727u);
  EXPECT_EQ(file, mergetest::OnePageFile({}));
}

// Objects flushed as they become final, large stream data among them (a
// chunk of its own), give the bytes of objects all written at the end.
TEST_F(MergedWriterTest, ObjectsWrittenOutEarlyGiveTheSameBytes) {
  PdfMerger state = OnePageState();
  state.objects.push_back(Stream("BT\nE" + std::string(100, '%')));
  state.objects.push_back(MakeNumber(1.5));
  state.objects.push_back(Stream(std::string(20000, 'L')));
  PdfMerger early = state;
  FlushFinishedObjects(early);
  // The emptied slots stay in the vector as nulls and keep their places, so the stream added below
  // becomes object 7 in both states.
  for (const PdfObject& o : early.objects) {
    EXPECT_EQ(o.kind, PdfKind::Null) << "written out";
    EXPECT_EQ(o.streamData.capacity(), std::string().capacity()) << "and its memory given back";
  }
  for (PdfMerger* s : {&state, &early}) {
    s->objects.push_back(Stream(std::string(300, 's')));
    s->pageRefs.push_back(MakeReference(5));
  }
  PdfMerger again = state;
  std::string expected = Written(state);
  EXPECT_EQ(Written(again), expected) << "deterministic";
  EXPECT_EQ(ObjectBody(expected, 4), "<</Length 104 >>\nstream\nBT\nE" + std::string(100, '%') + "\nendstream");
  EXPECT_EQ(ObjectBody(expected, 5), "1.5");
  EXPECT_EQ(ObjectBody(expected, 6), "<</Length 20000 >>\nstream\n" + std::string(20000, 'L') + "\nendstream");
  EXPECT_EQ(Written(early), expected);
  // Five objects from 3 to 7, the outline 8, its item 9, the metadata 10 and the document
  // information 11.
  ExpectOffsetsPointAtHeaders(expected, 11);
}

// The way a merge assembles its file: each source collected into a state of
// its own, written under the number shift that places it behind the sources
// in front, its body taken over whole; a body too large to hold goes to a
// scratch file. The file is the one a single state holding every object in
// its final numbering gives.
TEST_F(MergedWriterTest, SourceBlocksGiveTheFileOfOneState) {
  auto page = [](int contents) {
    return Dict({{"Type", MakeName("Page")}, {"Parent", MakeReference(2)}, {"Contents", MakeReference(contents)}});
  };
  const std::string large(30000, 'x');
  PdfMerger whole;
  whole.objects = {page(4), Stream("first"), page(6), Stream(large), Str("(s)")};
  whole.pageRefs = {MakeReference(3), MakeReference(5)};
  whole.bookmarks = {Bookmark{u"一", 3, {}}, Bookmark{u"二", 5, {}}};
  const std::string expected = Written(whole);
  ExpectOffsetsPointAtHeaders(expected, 12);
  EXPECT_EQ(ObjectBody(expected, 5), "<</Type /Page /Parent 2 0 R /Contents 6 0 R >>");

  for (bool spilled : {false, true}) {
    SCOPED_TRACE(spilled ? "spilled" : "held");
    PdfMerger first;
    first.objects = {page(4), Stream("first")};
    FlushFinishedObjects(first);
    PdfMerger second;  // numbered from 3 on its own, written 2 higher
    second.objects = {page(4), Stream(large), Str("(s)")};
    // Must be set before the flush, which already turns references into text. Own object 3 becomes
    // 5 and its contents 4 become 6, while the parent stays 2, as the expected body of object 5
    // shows.
    second.numberShift = 2;
    FlushFinishedObjects(second);

    PdfMerger merge;
    platform::PiecewiseFile spill;
    const std::u16string spillPath = dir / (spilled ? u"spilled.part" : u"held.part");
    AppendSourceBlock(merge, first);
    // A limit of 0 sends the first source's bytes to the scratch file, while the large limit
    // leaves them in memory and creates no file. The second block is appended afterwards, so the
    // spilled run joins bytes from both places.
    ASSERT_TRUE(SpillBodyChunks(merge, spill, spillPath, spilled ? 0 : kMaxMergedFileBytes));
    EXPECT_EQ(platform::PathExists(spillPath), spilled);
    AppendSourceBlock(merge, second);
    merge.pageRefs = {MakeReference(3), MakeReference(5)};
    merge.bookmarks = whole.bookmarks;
    EXPECT_EQ(Written(merge, &spill), expected);
  }
}

TEST_F(MergedWriterTest, CrossReferenceOffsetsPointAtObjectHeaders) {
  PdfMerger state = OnePageState();
  state.objects.push_back(Stream(std::string(3000, 'x')));
  state.objects.push_back(PdfObject());
  std::string file = Written(state);
  // Page 3, stream 4, null 5, outline 6, item 7, metadata 8 and document information 9. /Size is
  // one more, 10, as it counts entry 0 too.
  ExpectOffsetsPointAtHeaders(file, 9);
  EXPECT_EQ(ObjectBody(file, 5), "null");
  EXPECT_NE(file.find("<< /Size 10 /Root 1 0 R /Info 9 0 R >>"), std::string::npos);

  // A page tree of 40,000 pages in front of objects written long before it.
  PdfMerger big;
  for (int i = 0; i < 40000; ++i) {
    big.objects.push_back(i % 2 ? Stream("q") : PdfObject());
    big.pageRefs.push_back(MakeReference(i + 3));
    // The flush at 20000 writes objects 3 to 20003 early and the rest are left for the final
    // write, so the table mixes offsets from both.
    if (i == 20000) FlushFinishedObjects(big);
  }
  big.bookmarks.push_back(Bookmark{u"big", 3, {}});
  std::string large = Written(big);
  ExpectOffsetsPointAtHeaders(large, 40006);
  EXPECT_EQ(large.compare(0, 15, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"), 0);
  EXPECT_EQ(ObjectBody(large, 40003), "<</Type /Outlines /First 40004 0 R /Last 40004 0 R /Count 1 >>");
}

TEST_F(MergedWriterTest, ThreeBookmarksAfterTenObjects) {
  PdfMerger state;
  // Ten numbers take 3 to 12, so the outline is 13. The page references point at plain numbers,
  // which the writer lists as they are.
  for (int i = 0; i < 10; ++i) state.objects.push_back(MakeNumber(i));
  for (int page : {3, 7, 12}) state.pageRefs.push_back(MakeReference(page));
  // Titles are written as UTF-16 big-endian after a byte order mark; U+1F600 lies outside the
  // basic plane and needs the pair D83D DE00.
  state.bookmarks = {Bookmark{u"一", 3, {}}, Bookmark{u"b", 7, {}}, Bookmark{u"\U0001F600", 12, {}}};
  std::string file = Written(state);
  EXPECT_EQ(ObjectBody(file, 1),
            "<</Type /Catalog /Pages 2 0 R /Outlines 13 0 R /PageMode /UseOutlines "
            "/ViewerPreferences <</DisplayDocTitle true >> /Metadata 17 0 R >>");
  EXPECT_EQ(ObjectBody(file, 2), "<</Type /Pages /Kids [3 0 R 7 0 R 12 0 R] /Count 3 >>");
  EXPECT_EQ(ObjectBody(file, 13), "<</Type /Outlines /First 14 0 R /Last 16 0 R /Count 3 >>");
  EXPECT_EQ(ObjectBody(file, 14), "<</Title <FEFF4E00> /Parent 13 0 R /Next 15 0 R /Dest [3 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 15),
            "<</Title <FEFF0062> /Parent 13 0 R /Prev 14 0 R /Next 16 0 R /Dest [7 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 16), "<</Title <FEFFD83DDE00> /Parent 13 0 R /Prev 15 0 R /Dest [12 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 17).compare(0, 27, "<</Type /Metadata /Subtype "), 0) << "the metadata";
  // The document information comes last in numbering, first in the file.
  EXPECT_EQ(file.find("\n18 0 obj\n<</Title "), std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3").size());
  EXPECT_EQ(ObjectBody(file, 19), "(missing)");
  EXPECT_NE(file.find("xref\n0 19\n"), std::string::npos);
  EXPECT_NE(file.find("<< /Size 19 /Root 1 0 R /Info 18 0 R >>"), std::string::npos);
}

TEST_F(MergedWriterTest, NoBookmarksMeansNoOutline) {
  PdfMerger state = OnePageState();
  state.bookmarks.clear();
  state.bookmarks.shrink_to_fit();
  std::string file = Written(state);
  EXPECT_EQ(ObjectBody(file, 1),
            "<</Type /Catalog /Pages 2 0 R /ViewerPreferences <</DisplayDocTitle true >> /Metadata 4 0 R >>");
  EXPECT_EQ(ObjectBody(file, 5).compare(0, 9, "<</Title "), 0) << "the document information";
  EXPECT_EQ(ObjectBody(file, 6), "(missing)");
  EXPECT_NE(file.find("xref\n0 6\n"), std::string::npos);
  EXPECT_NE(file.find("<< /Size 6 /Root 1 0 R /Info 5 0 R >>"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
}

TEST_F(MergedWriterTest, EmptyTitleIsJustTheByteOrderMark) {
  PdfMerger state = OnePageState();
  state.bookmarks[0].title.clear();
  EXPECT_EQ(ObjectBody(Written(state), 5), "<</Title <FEFF> /Parent 4 0 R /Dest [3 0 R /Fit] >>");
}

TEST_F(MergedWriterTest, WritesReplacesAndFails) {
  std::u16string out = dir / u"合并 结果.pdf";
  // 5000 bytes is longer than the 1727 of the new file, so an old tail left behind would show in
  // the comparison.
  ASSERT_TRUE(platform::WriteWholeFile(out, std::string(5000, 'o')));
  PdfMerger first = OnePageState();
  EXPECT_TRUE(WriteMergedPdf(first, out)) << "an existing file is replaced";
  EXPECT_EQ(ReadFileBytes(out), mergetest::OnePageFile({}));

  PdfMerger third = OnePageState();
  EXPECT_FALSE(WriteMergedPdf(third, dir / u"missing-folder/out.pdf"));
  PdfMerger empty;
  EXPECT_FALSE(WriteMergedPdf(empty, dir / u"none.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"none.pdf")) << "no pages: nothing is created";
}

}  // namespace
