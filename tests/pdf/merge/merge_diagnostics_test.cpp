// What the merge result's diagnostics say about a damaged source: how its
// table was obtained, and every reference and page content it could not
// bring over; and whether it counts as repaired.
#include "pdf/merge/merge_pdf_files.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

// Before the reader's header: on Windows it brings <windows.h>, whose GetObject
// macro the document header then undoes.
#include "support/env.h"

#include "merge_test_util.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

using pdftest::PdfBuilder;
using pdftest::ReplaceLast;
using pdftest::XrefOptions;

// Catalog 1, page tree 2, one page 3 whose content and resources are `page`.
std::string OnePage(const std::string& page, const std::vector<std::pair<int, std::string>>& extra = {}) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R " + page + " >>");
  for (const auto& [num, body] : extra) b.AddObject(num, body);
  return b.Build({XrefOptions::Kind::Classic, "/Root 1 0 R"});
}

class MergeDiagnosticsTest : public DiagnosticTest {
 protected:
  std::vector<std::u16string> Merge(const std::string& bytes) {
    const std::u16string in = dir / u"源.pdf";
    EXPECT_TRUE(platform::WriteWholeFile(in, bytes));
    EXPECT_EQ(MergePdfFiles({in}, {}, dir / u"out.pdf", result), MergeStatus::Ok);
    return result.diagnostics;
  }
  MergeResult result;
  std::u16string Path() const { return dir / u"源.pdf"; }
  TempDir dir;
};

TEST_F(MergeDiagnosticsTest, NoSilentHoles) {
  std::string annots;
  for (int i = 20; i < 32; ++i) annots += std::to_string(i) + " 0 R ";
  std::string healthy = OnePage("/Contents 4 0 R", {{4, "<< /Length 0 >>\nstream\n\nendstream"}});
  std::string startxrefLost = healthy.substr(0, healthy.rfind("startxref"));
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;  // the whole diagnostics, with {P} for the path
    bool repaired;  // its pages came by the recovery road
  } cases[] = {
      {"healthy", healthy, {}, false},
      {"missing content and font",
       OnePage("/Contents 9 0 R /Resources << /Font << /F1 12 0 R >> >>"),
       {u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=9\n",
        u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=12\n", u"[PdfMerger] 页面内容丢失: {P} 1页\n"}, false},
      {"one of two content streams missing", OnePage("/Contents [4 0 R 9 0 R]", {{4, "<< /Length 0 >>\nstream\n\nendstream"}}),
       {u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=9\n", u"[PdfMerger] 页面内容丢失: {P} 1页\n"}, false},
      {"twelve missing annotations: ten named, two counted",
       OnePage("/Annots [" + annots + "]"),
       {u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=20\n", u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=21\n",
        u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=22\n", u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=23\n",
        u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=24\n", u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=25\n",
        u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=26\n", u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=27\n",
        u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=28\n", u"[PdfMerger] 引用的对象不存在，写为null: {P} 对象=29\n",
        u"[PdfMerger] 另有2个引用的对象不存在: {P}\n"}, false},
      // Damage: the file ends before "startxref".
      {"table rebuilt on open", startxrefLost,
       {u"[PdfMerger] 打开时扫描重建xref: {P} 原因=找不到 startxref xref条目=4\n"}, true},
      // Damage: the table's entry for object 1 points at object 3.
      {"entry pointing at another header", [&] {
         std::string b = healthy;
         PdfDocument doc;
         doc.OpenFromBytes(b);
         char one[16];
         char three[16];
         std::snprintf(one, sizeof one, "%010lld", static_cast<long long>(doc.Xref().at(1).offset));
         std::snprintf(three, sizeof three, "%010lld", static_cast<long long>(doc.Xref().at(3).offset));
         EXPECT_TRUE(pdftest::ReplaceFirst(b, one, three));
         return b;
       }(),
       {u"[PdfMerger] 对象头与xref不符，已扫描重建: {P} 对象=1 xref条目=4\n"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> expected;
    for (std::u16string line : c.lines) {
      line.replace(line.find(u"{P}"), 3, Path());
      expected.push_back(line);
    }
    EXPECT_EQ(Merge(c.bytes), expected) << c.name;
    EXPECT_EQ(result.recoveredSources, c.repaired ? std::vector<std::size_t>{0} : std::vector<std::size_t>{}) << c.name;
  }
}

// An object stream whose data would decode far past its file's size is
// skipped with a line, and the object it held becomes null; the page whose
// resources it was still merges.
TEST_F(MergeDiagnosticsTest, OversizedObjectStreamIsNamed) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>");
  b.AddObjectStream(10, {{5, "<< /ProcSet [/PDF] >>" + pdftest::SparselyVaried(24u << 20)}});
  EXPECT_EQ(Merge(b.Build({XrefOptions::Kind::Stream, "/Root 1 0 R"})),
            (std::vector<std::u16string>{u"[PdfMerger] 解压后数据过大，已跳过: " + Path() + u"\n",
                                         u"[PdfMerger] 引用的对象不存在，写为null: " + Path() + u" 对象=5\n"}));
}

TEST_F(MergeDiagnosticsTest, BrokenPrevChainIsNamed) {
  const pdftest::UpdatedDocument up = pdftest::OneUpdate();
  std::string bytes = up.bytes;
  // Damage: the update's Prev leads past the end of the file.
  ASSERT_TRUE(ReplaceLast(bytes, "/Prev " + std::to_string(up.baseTable), "/Prev 99999"));
  EXPECT_EQ(Merge(bytes), std::vector<std::u16string>{u"[PdfMerger] xref链中断，已读部分由扫描补全: " + Path() +
                                                       u" xref条目=4\n"});
}

}  // namespace
