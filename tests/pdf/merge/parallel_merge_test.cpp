// Sources collected at the same time merge to the file one worker gives:
// numbering, bookmarks, page order, form names, layers and diagnostics.
#include "pdf/merge/merge_pdf_files.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "support/diagnostic_fixture.h"

// Before the reader's header: on Windows it brings <windows.h>, whose GetObject
// macro the document header then undoes.
#include "support/env.h"

#include "base/path.h"
#include "base/text.h"
#include "merge_test_util.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// The parts one after the other. (Literals put in front of a temporary
// string trip a false overlap warning of GCC 12 at -O3.)
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

std::string Num(int n) { return std::to_string(n); }

// Source `i` of the generated set; every page's content names its source and
// page ("(s7p2)"). Kinds repeat every seven sources: several pages, a form
// whose field name every form source shares, layers, a file that is no PDF,
// an empty page tree, a large array (kept as text) with references and a
// link into the source's second page, and plain pages handed over in memory.
std::string GeneratedSource(int i) {
  const std::string tag = Cat({"s", Num(i)});
  pdftest::PdfBuilder b;
  auto page = [&](int number, int content, int pageNo, const std::string& extra) {
    b.AddObject(number, Cat({"<< /Type /Page /Parent 2 0 R /Contents ", Num(content), " 0 R", extra, " >>"}));
    // Every seventh source's pages carry a content stream large enough to be
    // written from where it lies rather than copied.
    const std::string padding = i % 7 == 0 ? Cat({"\n%", std::string(20000, 'x')}) : std::string();
    b.AddStream(content, "", Cat({"BT (", tag, "p", Num(pageNo), ") Tj ET", padding}));
  };
  switch (i % 7) {
    case 1:
      b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DR << /Font << /F1 20 0 R /F" +
                         tag + " 20 0 R >> >> /DA (/F1 0 Tf) >> >>");
      b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
      page(3, 4, 1, " /Annots [10 0 R]");
      b.AddObject(10, "<< /T (name) /FT /Tx /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R >>");
      b.AddObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
      break;
    case 2:
      b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [30 0 R 31 0 R] "
                     "/D << /BaseState /OFF /ON [30 0 R] /Order [31 0 R 30 0 R] >> >> >>");
      b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
      page(3, 4, 1, " /Resources << /Properties << /L0 30 0 R >> >>");
      page(5, 6, 2, " /Resources << /Properties << /L1 31 0 R >> >>");
      b.AddObject(30, "<< /Type /OCG /Name (" + tag + "a) >>");
      b.AddObject(31, "<< /Type /OCG /Name (" + tag + "b) >>");
      break;
    case 3:
      return "not a PDF " + tag;
    case 4:
      b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
      b.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
      break;
    case 5: {
      std::string items;
      for (std::size_t n = 0; n <= kEarlyTextValues; ++n) items += std::to_string(n) + " ";
      b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
      b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
      page(3, 4, 1, " /Big 7 0 R /Annots [8 0 R]");
      page(5, 6, 2, "");
      b.AddObject(7, "[" + items + "9 0 R 5 0 R]");
      b.AddObject(8, "<< /Subtype /Link /Rect [0 0 5 5] /Dest [5 0 R /Fit] >>");
      b.AddObject(9, "<< /Marker (" + tag + ") >>");
      break;
    }
    default: {
      const int pages = 1 + i % 4;
      std::string kids;
      for (int p = 0; p < pages; ++p) kids += std::to_string(3 + 2 * p) + " 0 R ";
      b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
      b.AddObject(2, Cat({"<< /Type /Pages /Kids [", kids, "] /Count ", Num(pages), " >>"}));
      for (int p = 0; p < pages; ++p) page(3 + 2 * p, 4 + 2 * p, p + 1, "");
    }
  }
  pdftest::XrefOptions options;
  options.trailerExtra = "/Root 1 0 R";
  return b.Build(options);
}

class ParallelMergeTest : public DiagnosticTest {
 protected:
  TempDir dir;
};

TEST_F(ParallelMergeTest, AnyWorkerCountGivesTheSameFileAndLines) {
  std::vector<MergeSource> sources;
  std::vector<std::u16string> titles;
  for (int i = 0; i < 50; ++i) {
    const std::u16string path = dir / Utf8ToUtf16(Cat({"源", Num(i), ".pdf"}));
    const std::string bytes = GeneratedSource(i);
    if (i % 7 == 6) {
      sources.push_back({path, std::make_shared<const std::string>(bytes)});
    } else {
      ASSERT_TRUE(platform::WriteNewFile(path, bytes));
      sources.push_back({path, nullptr});
    }
    titles.push_back(i % 2 == 0 ? Utf8ToUtf16(Cat({"标题", Num(i)})) : std::u16string());
  }
  MergeResult one;
  MergeSettings settings;
  settings.workers = 1;
  ASSERT_EQ(MergePdfSources(sources, titles, dir / u"merged.pdf", settings, one), MergeStatus::Ok);
  const std::string expected = ReadFileBytes(dir / u"merged.pdf");

  // The one-worker file itself: pages in source order, each source's large
  // array (written as text, then renumbered) still naming its own marker and
  // second page, the form names made unique.
  PdfDocument merged;
  ASSERT_TRUE(merged.OpenFromBytes(expected));
  ASSERT_EQ(merged.TableRecovery(), PdfDocument::Recovery::None) << "every offset in the table is right";
  const PdfObject kids = merged.ResolveDeep(DictFind(merged.GetObject(2), "Kids")->value, 1);
  std::vector<std::string> order;
  for (std::size_t k = 0; k < kids.items.size(); ++k) {
    const PdfObject page = merged.GetObject(kids.items[k].refNum);
    const std::string content(merged.GetObject(DictFind(page, "Contents")->value.refNum).streamData.view());
    order.push_back(content.substr(4, content.find(')') - 4));
    if (const PdfDictEntry* big = DictFind(page, "Big")) {
      const PdfObject array = merged.GetObject(big->value.refNum);
      ASSERT_EQ(array.items.size(), kEarlyTextValues + 3);
      const PdfObject marker = merged.GetObject(array.items[kEarlyTextValues + 1].refNum);
      const PdfDictEntry* name = DictFind(marker, "Marker");
      ASSERT_NE(name, nullptr) << order.back() << ": the array names some other object";
      EXPECT_EQ(name->value.text + "p1", order.back());
      ASSERT_LT(k + 1, kids.items.size());
      EXPECT_EQ(array.items.back().refNum, kids.items[k + 1].refNum) << order.back();
    }
  }
  EXPECT_EQ(merged.HeaderMismatchObject(), 0) << "every object sits where the table says";
  std::vector<std::string> wanted;
  for (int i = 0; i < 50; ++i) {
    const int kind = i % 7;
    const int pages = kind == 3 || kind == 4 ? 0 : kind == 2 || kind == 5 ? 2 : kind == 1 ? 1 : 1 + i % 4;
    for (int p = 1; p <= pages; ++p) wanted.push_back(Cat({"s", Num(i), "p", Num(p)}));
  }
  EXPECT_EQ(order, wanted);
  EXPECT_NE(expected.find("/T <6E616D655F37>"), std::string::npos) << "the seventh form source's field is name_7";
  EXPECT_EQ(one.bookmarkCount, 36) << "all but the 7 files that are no PDF and the 7 without pages";
  EXPECT_EQ(one.mergedSources.size(), 36u);

  // Worker counts, how much the sources in flight may hold, and how much of
  // the body stays in memory (0: every source's bytes go to the scratch file).
  struct Run {
    std::size_t workers;
    std::uint64_t held;
    std::uint64_t inMemory;
  } runs[] = {{2, 256u << 20, 64u << 20}, {8, 256u << 20, 64u << 20}, {0, 256u << 20, 64u << 20},
              {8, 1, 64u << 20}, {8, 256u << 20, 0}, {1, 1, 0}};
  for (const Run& run : runs) {
    MergeResult many;
    settings.workers = run.workers;
    settings.heldSourceBytes = run.held;
    settings.bodyInMemoryBytes = run.inMemory;
    const std::string label = Cat({Num(static_cast<int>(run.workers)), " workers, held ", Num(static_cast<int>(run.held)),
                                   ", in memory ", Num(static_cast<int>(run.inMemory))});
    ASSERT_EQ(MergePdfSources(sources, titles, dir / u"merged.pdf", settings, many), MergeStatus::Ok) << label;
    EXPECT_EQ(ReadFileBytes(dir / u"merged.pdf"), expected) << label;
    EXPECT_FALSE(platform::PathExists(dir / u"many.pdf.part")) << label << ": the scratch file is gone";
    EXPECT_EQ(many.diagnostics, one.diagnostics) << label;
    EXPECT_EQ(many.mergedSources, one.mergedSources);
    EXPECT_EQ(many.pageCount, one.pageCount);
    EXPECT_EQ(many.bookmarkCount, one.bookmarkCount);
  }
}

}  // namespace
