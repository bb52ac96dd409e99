#include "pdf/merge/merged_writer.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"
#include "merge_test_util.h"

namespace {

PdfObject Dict(std::vector<PdfDictEntry> entries) {
  PdfObject o;
  o.kind = PdfKind::Dictionary;
  o.entries = std::move(entries);
  return o;
}

PdfObject Arr(std::vector<PdfObject> items) {
  PdfObject o;
  o.kind = PdfKind::Array;
  o.items = std::move(items);
  return o;
}

// The state that importing one page with an inherited media box leaves.
PdfMerger OnePageState() {
  PdfMerger state;
  state.objects.push_back(Dict({{"Type", MakeName("Page")},
                                {"MediaBox", Arr({MakeNumber(0), MakeNumber(0), MakeNumber(612), MakeNumber(792)})},
                                {"Parent", MakeReference(2)}}));
  state.pageRefs.push_back(MakeReference(3));
  state.bookmarks.push_back(Bookmark{u"a", 3});
  return state;
}



// The body line of object `number` in a built file.
std::string ObjectBody(const std::string& file, int number) {
  std::string header = "\n" + std::to_string(number) + " 0 obj\n";
  std::size_t at = file.find(header);
  if (at == std::string::npos) return "(missing)";
  at += header.size();
  return file.substr(at, file.find("\nendobj\n", at) - at);
}

TEST(MergedWriter, OnePageExampleToTheByte) {
  std::string file = BuildMergedPdf(OnePageState());
  EXPECT_EQ(file.size(), 552u);
  EXPECT_EQ(file, mergetest::kOnePageFile);
}

TEST(MergedWriter, ReleasingFormGivesTheSameBytesAndFreesTheObjects) {
  PdfMerger state = OnePageState();
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  stream.entries.push_back({"Length", MakeNumber(4)});
  stream.streamData = "BT\nE";
  state.objects.push_back(stream);
  state.objects.push_back(MakeNumber(1.5));
  state.objects.push_back(stream);
  std::string expected = BuildMergedPdf(state);
  EXPECT_EQ(BuildMergedPdf(state), expected) << "deterministic";
  EXPECT_EQ(ObjectBody(expected, 4), "<</Length 4 >>\nstream\nBT\nE\nendstream");
  EXPECT_EQ(ObjectBody(expected, 5), "1.5");
  EXPECT_EQ(BuildMergedPdfReleasing(state), expected);
  ASSERT_EQ(state.objects.size(), 4u);
  for (const PdfObject& o : state.objects) EXPECT_EQ(o.kind, PdfKind::Null);
}

TEST(MergedWriter, CrossReferenceOffsetsPointAtObjectHeaders) {
  PdfMerger state = OnePageState();
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  stream.streamData = std::string(3000, 'x');
  state.objects.push_back(stream);
  state.objects.push_back(PdfObject());
  std::string file = BuildMergedPdf(state);
  std::size_t xref = file.rfind("xref\n0 ");
  ASSERT_NE(xref, std::string::npos);
  std::size_t startxref = file.rfind("startxref\n");
  EXPECT_EQ(file.substr(startxref + 10, file.size() - startxref - 10 - 7), std::to_string(xref));
  std::size_t line = file.find('\n', xref + 5) + 1 + 20;  // past "0 n" and the free entry
  for (int k = 1; k <= 7; ++k, line += 20) {
    std::size_t offset = std::stoull(file.substr(line, 10));
    EXPECT_EQ(file.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
    EXPECT_EQ(file.substr(line + 10, 10), " 00000 n \n");
  }
  EXPECT_EQ(ObjectBody(file, 5), "null");
  EXPECT_NE(file.find("<< /Size 8 /Root 1 0 R >>"), std::string::npos);
}

TEST(MergedWriter, ThreeBookmarksAfterTenObjects) {
  PdfMerger state;
  for (int i = 0; i < 10; ++i) state.objects.push_back(MakeNumber(i));
  for (int page : {3, 7, 12}) state.pageRefs.push_back(MakeReference(page));
  state.bookmarks = {Bookmark{u"一", 3}, Bookmark{u"b", 7}, Bookmark{u"\U0001F600", 12}};
  std::string file = BuildMergedPdf(state);
  EXPECT_EQ(ObjectBody(file, 1), "<</Type /Catalog /Pages 2 0 R /Outlines 13 0 R /PageMode /UseOutlines >>");
  EXPECT_EQ(ObjectBody(file, 2), "<</Type /Pages /Kids [3 0 R 7 0 R 12 0 R] /Count 3 >>");
  EXPECT_EQ(ObjectBody(file, 13), "<</Type /Outlines /First 14 0 R /Last 16 0 R /Count 3 >>");
  EXPECT_EQ(ObjectBody(file, 14), "<</Title <FEFF4E00> /Parent 13 0 R /Next 15 0 R /Dest [3 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 15),
            "<</Title <FEFF0062> /Parent 13 0 R /Prev 14 0 R /Next 16 0 R /Dest [7 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 16), "<</Title <FEFFD83DDE00> /Parent 13 0 R /Prev 15 0 R /Dest [12 0 R /Fit] >>");
  EXPECT_EQ(ObjectBody(file, 17), "(missing)");
  EXPECT_NE(file.find("xref\n0 17\n"), std::string::npos);
  EXPECT_NE(file.find("<< /Size 17 /Root 1 0 R >>"), std::string::npos);
}

TEST(MergedWriter, NoBookmarksMeansNoOutline) {
  PdfMerger state = OnePageState();
  state.bookmarks.clear();
  state.bookmarks.shrink_to_fit();
  std::string file = BuildMergedPdf(state);
  EXPECT_EQ(ObjectBody(file, 1), "<</Type /Catalog /Pages 2 0 R >>");
  EXPECT_EQ(ObjectBody(file, 4), "(missing)");
  EXPECT_NE(file.find("xref\n0 4\n"), std::string::npos);
  EXPECT_NE(file.find("<< /Size 4 /Root 1 0 R >>"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
}

TEST(MergedWriter, EmptyTitleIsJustTheByteOrderMark) {
  PdfMerger state = OnePageState();
  state.bookmarks[0].title.clear();
  EXPECT_EQ(ObjectBody(BuildMergedPdf(state), 5), "<</Title <FEFF> /Parent 4 0 R /Dest [3 0 R /Fit] >>");
}

TEST(MergedWriter, WritesReplacesAndFails) {
  TempDir dir;
  std::u16string out = dir / u"合并 结果.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(out, std::string(5000, 'o')));
  EXPECT_TRUE(WriteMergedPdf(OnePageState(), out)) << "an existing file is replaced";
  std::string written;
  ASSERT_EQ(platform::ReadWholeFile(out, written), platform::ReadStatus::Ok);
  EXPECT_EQ(written, mergetest::kOnePageFile);

  PdfMerger state = OnePageState();
  EXPECT_TRUE(WriteMergedPdfReleasing(state, dir / u"again.pdf"));
  ASSERT_EQ(platform::ReadWholeFile(dir / u"again.pdf", written), platform::ReadStatus::Ok);
  EXPECT_EQ(written, mergetest::kOnePageFile);

  EXPECT_FALSE(WriteMergedPdf(OnePageState(), dir / u"missing-folder/out.pdf"));
  PdfMerger empty;
  EXPECT_FALSE(WriteMergedPdf(empty, dir / u"none.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"none.pdf")) << "no pages: nothing is created";
  EXPECT_TRUE(BuildMergedPdf(empty).empty());
}

}  // namespace
