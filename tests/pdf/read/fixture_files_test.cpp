// Files written by real tools (scripts/make_reader_fixtures.sh): object
// streams, PNG-predicted cross-reference streams, linearization, and a
// hybrid-reference file.
#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/log/diagnostic_log.h"
#include "support/temp_dir.h"

namespace {

// Goes from the trailer's Root to the catalog, its Pages node and that node's Kids, and stops with
// an empty list at the first missing link. Only one level is read: a nested Pages node among the
// kids would be counted as a page.
std::vector<std::int32_t> PagesThroughTree(PdfDocument& doc) {
  std::vector<std::int32_t> pages;
  const PdfDictEntry* root = DictFind(doc.Trailer(), "Root");
  if (!root || root->value.kind != PdfKind::Reference) return pages;
  // Kept in a local because the entry pointer found below points into it; the same holds for node
  // and kids.
  PdfObject catalog = doc.GetObject(root->value.refNum);
  const PdfDictEntry* tree = DictFind(catalog, "Pages");
  if (!tree) return pages;
  PdfObject node = doc.ResolveDeep(tree->value, 0);
  const PdfDictEntry* kids = DictFind(node, "Kids");
  if (!kids) return pages;
  for (const PdfObject& kid : kids->value.items) pages.push_back(kid.refNum);
  return pages;
}

class FixtureFilesTest : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(FixtureFilesTest, OpensAndEveryObjectResolves) {
  PdfDocument doc;
  ASSERT_TRUE(doc.Open(TestDataPath(std::u16string(u"pdf/") + GetParam())));
  std::size_t nulls = 0;
  for (const auto& [num, entry] : doc.Xref()) nulls += doc.GetObject(num).kind == PdfKind::Null;
  EXPECT_EQ(nulls, 0u);
  std::vector<std::int32_t> pages = PagesThroughTree(doc);
  EXPECT_EQ(pages.size(), 3u);
  std::vector<std::int32_t> scanned;
  doc.FindPageObjectsByScan(scanned);
  // Kids come in reading order, so they are sorted before being compared with the scan's result,
  // element by element.
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(scanned, pages);
  EXPECT_NE(doc.FindCatalogByScan(), 0);
}

// A file added here must hold exactly three pages, all direct kids of the root node, and no table
// entry that reads as Null.
INSTANTIATE_TEST_SUITE_P(ToolOutput, FixtureFilesTest,
                         ::testing::Values(u"plain.pdf", u"objstm.pdf", u"linearized.pdf", u"mutool_clean.pdf"));

TEST(ToolFixtureTest, QpdfObjectStreamsAndPredictedXref) {
  DiagnosticLog::Clear();
  // Set before Open, since the line checked below is logged while the table is being read.
  g_pdfDebug = true;
  PdfDocument doc;
  ASSERT_TRUE(doc.Open(TestDataPath(u"pdf/objstm.pdf")));
  std::size_t inside = 0;
  // Type 2 marks an object stored inside an object stream.
  for (const auto& [num, entry] : doc.Xref()) inside += entry.type == 2;
  EXPECT_GT(inside, 3u);
  bool chosen15 = false;
  for (const auto& line : DiagnosticLog::Lines()) {
    chosen15 = chosen15 || line.starts_with(u"[dbg] xref选用 Predictor=15（声明=12, 声明Columns=4, 行宽=4）得分=1000");
  }
  EXPECT_TRUE(chosen15) << "qpdf writes PNG Up rows and declares Predictor 12";
  g_pdfDebug = false;
  DiagnosticLog::Clear();
}

TEST(ToolFixtureTest, HybridObjectsOnlyInTheHiddenStreamHaveNoEntry) {
  PdfDocument doc;
  ASSERT_TRUE(doc.Open(TestDataPath(u"pdf/hybrid.pdf")));
  const PdfDictEntry* root = DictFind(doc.Trailer(), "Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(doc.Xref().count(root->value.refNum), 0u) << "the catalog lives in an object stream";
  EXPECT_EQ(doc.GetObject(root->value.refNum).kind, PdfKind::Null);
  std::vector<std::int32_t> before;
  doc.FindPageObjectsByScan(before);
  EXPECT_TRUE(before.empty());

  // The rebuild works on the document already open; the catalog then gets a type 2 entry, and the
  // page scan, empty before, finds all three pages.
  ASSERT_TRUE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.Xref().at(root->value.refNum).type, 2);
  EXPECT_EQ(DictFind(doc.GetObject(root->value.refNum), "Type")->value.text, "Catalog");
  std::vector<std::int32_t> after;
  doc.FindPageObjectsByScan(after);
  EXPECT_EQ(after.size(), 3u);
}

}  // namespace
