/*
 * Builds small PDF files in memory, collects their pages into a PdfMerger and compares the pages,
 * as written text, and the diagnostic lines with what is expected. CollectSourcePages first
 * follows the catalog to its page tree; if that gives no page, it scans the file for page objects,
 * and the log names the reason and the outcome. The table tests send their cases through Run,
 * which starts each from an empty document, state and log. Tests of one road alone call
 * CollectPagesFromCatalog or WalkPageTree directly, so that no fallback can hide their result.
 */
#include "pdf/merge/page_collection.h"

#include <gtest/gtest.h>

#include <span>

#include "support/diagnostic_fixture.h"

#include "merge_test_util.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/read/limits.h"

namespace {

using mergetest::ObjectText;
using mergetest::PageRefs;
using mergetest::Text;

// One file to build and what collecting it must give. No expected pages also means that the
// collection must report failure. An empty log means the catalog's tree was enough.
struct TreeCase {
  const char* name;
  std::string catalog;                     // object 1 ("" for none)
  std::vector<std::pair<int, std::string>> objects;
  std::string trailer;                     // trailer entries
  std::vector<std::string> pages;          // collected, in order
  std::vector<std::u16string> log;         // lines, in order
};

class PageCollectionTest : public DiagnosticTest {
 protected:

  // Loads `bytes` and runs the whole fallback chain on it.
  bool Collect(const std::string& bytes) {
    EXPECT_TRUE(doc.OpenFromBytes(bytes));
    return CollectSourcePages(state, doc, u"in.pdf");
  }

  // The text of every collected page, in page order.
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    // Looked up by reference and not by position, since objects also holds resources and other
    // objects the pages need.
    for (const PdfObject& r : state.pageRefs) out.push_back(ObjectText(state, r.refNum));
    return out;
  }

  std::vector<std::u16string> Log() const { return DiagnosticLog::Lines(); }

  // Builds each case's file, collects its pages and compares pages and log.
  void Run(std::span<const TreeCase> cases);

  PdfDocument doc;
  // Imported objects are numbered from 3 here, since 1 and 2 are the merged file's catalog and
  // page tree. That is why the collected pages end with /Parent 2 0 R, whatever their source
  // parent was.
  PdfMerger state;
};

// Node 3 sets /Rotate 90 for its kids 5 and 6 alone. Page 5 takes it, page 6 keeps its own 180,
// and page 4, a sibling of node 3, gets none. The media box of node 2 reaches 6 and 4 but gives
// way to page 5's own. In the result a page's own entries come first, then the inherited ones,
// then /Parent.
TEST_F(PageCollectionTest, InheritanceReachesLeavesButNotSiblings) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 612 792] /Resources 9 0 R >>");
  b.AddObject(3, "<< /Type /Pages /Kids [5 0 R 6 0 R] /Rotate 90 /Parent 2 0 R >>");
  b.AddObject(4, "<< /Type /Page /Parent 2 0 R >>");
  b.AddObject(5, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 10 20] >>");
  b.AddObject(6, "<< /Type /Page /Parent 3 0 R /Rotate 180 >>");
  b.AddObject(9, "<< /ProcSet [/PDF] >>");
  ASSERT_TRUE(Collect(mergetest::BuildWithRoot(b)));
  EXPECT_EQ(Pages(), (std::vector<std::string>{
                         "<</Type /Page /MediaBox [0 0 10 20] /Resources 3 0 R /Rotate 90 /Parent 2 0 R >>",
                         "<</Type /Page /Rotate 180 /MediaBox [0 0 612 792] /Resources 3 0 R /Parent 2 0 R >>",
                         "<</Type /Page /MediaBox [0 0 612 792] /Resources 3 0 R /Parent 2 0 R >>",
                     }));
  EXPECT_EQ(state.objects.size(), 4u) << "the shared resources once";
  EXPECT_TRUE(Log().empty()) << "the normal road logs nothing";
}


TEST_F(PageCollectionTest, TreeShapesAndFallbackRoads) {
  const std::string leaf = "<< /Type /Page >>";
  // A walk that fails or finds no page logs its reasons; then either the scan logs how many pages
  // it found or a second diagnosis line follows. The number after xref条目 is that of the objects
  // the case defines, such as 3 for objects 1 to 3. With /Kids 7 the scan finds page 3 but not the
  // media box of node 2, because the page has no /Parent to climb. A kid that is its own ancestor
  // is dropped silently, while a subtree listed again is dropped with a logged count.
  const TreeCase cases[] = {
      {"pages as a direct dictionary",
       "<< /Type /Catalog /Pages << /Type /Pages /Kids [3 0 R] >> >>",
       {{3, leaf}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"null and non-dictionary kids are passed over",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids [40 0 R 4 0 R (x) 3 0 R] >>"}, {3, leaf}, {4, "[1 2]"}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"a page listed twice is two pages",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"}, {3, leaf}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>", "<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"indirect kids array",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids 5 0 R >>"}, {3, leaf}, {5, "[3 0 R]"}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"kids not an array, then the page-object scan",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids 7 /MediaBox [0 0 1 1] >>"}, {3, leaf}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>"},
       {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=页面树遍历失败; 收集到0页;  xref条目=3\n",
        u"[PdfMerger] 直接扫描页面对象取到 1 页: in.pdf\n"}},
      {"empty kids and nothing to scan",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids [] >>"}},
       "/Root 1 0 R",
       {},
       {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=收集到0页;  xref条目=2\n",
        u"[PdfMerger] 诊断: in.pdf 原因=收集到0页; 重建后: xref条目=2\n"}},
      {"root names a missing object",
       "",
       {{2, "<< /Type /Pages /Kids [] >>"}},
       "/Root 9 0 R",
       {},
       {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=Catalog解引用失败; 收集到0页;  xref条目=1\n",
        u"[PdfMerger] 诊断: in.pdf 原因=Catalog解引用失败; 收集到0页; 重建后:Catalog解引用失败;  xref条目=1\n"}},
      {"no /Root: the catalog is found by scanning",
       "",
       {{4, "<< /Type /Catalog /Pages 5 0 R >>"}, {5, "<< /Type /Pages /Kids [6 0 R] >>"}, {6, leaf}},
       "",
       {"<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"no /Root and no catalog: pages found by the scan inherit through /Parent",
       "",
       {{5, "<< /Type /Pages /Kids [6 0 R] /MediaBox [0 0 5 5] >>"}, {6, leaf}, {7, "<< /Type /Page /Parent 5 0 R >>"}},
       "",
       {"<</Type /Page /Parent 2 0 R >>", "<</Type /Page /MediaBox [0 0 5 5] /Parent 2 0 R >>"},
       {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=未找到Catalog; 收集到0页;  xref条目=3\n",
        u"[PdfMerger] 直接扫描页面对象取到 2 页: in.pdf\n"}},
      {"catalog without /Pages and a page stream",
       "<< /Type /Catalog >>",
       {{3, "<< /Type /Page /Length 0 >>\nstream\n\nendstream"}},
       "/Root 1 0 R",
       {},
       {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=Catalog无/Pages; 收集到0页;  xref条目=2\n",
        u"[PdfMerger] 诊断: in.pdf 原因=Catalog无/Pages; 收集到0页; 重建后:Catalog无/Pages;  xref条目=2\n"}},
      {"a /Kids entry back to an ancestor is cut, a page listed again kept",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>"}, {3, leaf}, {4, "<< /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] >>"}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>", "<</Type /Page /Parent 2 0 R >>"},
       {}},
      {"a subtree listed twice is walked once",
       "<< /Type /Catalog /Pages 2 0 R >>",
       {{2, "<< /Type /Pages /Kids [4 0 R 4 0 R] >>"}, {3, leaf}, {4, "<< /Type /Pages /Kids [3 0 R] >>"}},
       "/Root 1 0 R",
       {"<</Type /Page /Parent 2 0 R >>"},
       {u"[PdfMerger] 页面树中重复出现的节点已跳过: in.pdf (1 次)\n"}},
  };
  Run(cases);
}

// Node or page by shape: every /Type a root or a middle node may carry.
TEST_F(PageCollectionTest, NodesAndPagesByShape) {
  // The kids decide, not the name: a dictionary whose /Kids lead to pages is walked as a node even
  // if its /Type is missing, misspelt, a string or that of a page or catalog.
  const std::string leaf = "<< /Type /Page >>";
  const std::string page = "<</Type /Page /Parent 2 0 R >>";
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  std::vector<TreeCase> cases;
  for (const char* type : {"/Type /Pages", "/Type /Page", "", "/Type /Pagse", "/Type (Pages)", "/Type /Catalog"}) {
    cases.push_back({"root", catalog,
                     {{2, std::string("<< ") + type + " /Kids [3 0 R 4 0 R] /Count 2 >>"}, {3, leaf}, {4, leaf}},
                     "/Root 1 0 R", {page, page}, {}});
    cases.push_back({"middle node", catalog,
                     {{2, "<< /Type /Pages /Kids [5 0 R] >>"},
                      {5, std::string("<< ") + type + " /Kids [3 0 R 4 0 R] /Parent 2 0 R >>"},
                      {3, leaf},
                      {4, leaf}},
                     "/Root 1 0 R", {page, page}, {}});
  }
  // Dictionaries without usable kids are judged by other signs. /Contents or a media box inherited
  // from above is enough to count as a page when /Type is missing, but a /Type of /Font or /Pages
  // rules it out even under the same media box. In the first case the useless /Kids is also
  // dropped from the copied page.
  const TreeCase shapes[] = {
      {"a page whose /Kids hold no page is a page without /Kids", catalog,
       {{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page /Kids [null 9 0 R] >>"}, {9, "(x)"}},
       "/Root 1 0 R", {page}, {}},
      {"a kid without /Type but with /Contents is a page", catalog,
       {{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Contents [] >>"}},
       "/Root 1 0 R", {"<</Contents [] /Parent 2 0 R >>"}, {}},
      {"a kid with only an inherited /MediaBox is a page", catalog,
       {{2, "<< /Kids [3 0 R] /MediaBox [0 0 1 1] >>"}, {3, "<< /Rotate 90 >>"}},
       "/Root 1 0 R", {"<</Rotate 90 /MediaBox [0 0 1 1] /Parent 2 0 R >>"}, {}},
      {"a font and an empty node among the kids are no pages", catalog,
       {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 1 1] >>"},
        {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {4, leaf},
        {5, "<< /Type /Pages /Count 0 >>"}},
       "/Root 1 0 R", {"<</Type /Page /MediaBox [0 0 1 1] /Parent 2 0 R >>"}, {}},
  };
  cases.insert(cases.end(), std::begin(shapes), std::end(shapes));
  Run(cases);
}

// A catalog whose /Pages is no tree: the scan finds the pages, and they
// inherit what their /Parent chain holds, the nearest value first.
TEST_F(PageCollectionTest, CatalogPagesThatIsNoTreeFallsBackToTheScan) {
  const std::vector<std::pair<int, std::string>> tree = {
      {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /MediaBox [0 0 595 842] /Resources << /Font << /F1 9 0 R >> >> >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Pages /Kids [4 0 R] /Parent 2 0 R /Rotate 90 /CropBox [1 1 9 9] >>"},
      {4, "<< /Type /Page /Parent 5 0 R /Rotate 180 >>"},
      {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {7, "<< /Type /Page /Parent 8 0 R >>"},  // a /Parent loop ends
      {8, "<< /Type /Pages /Parent 7 0 R /Rotate 270 >>"},
  };
  // Page 4 keeps its own /Rotate 180 against the 90 of node 5, takes /CropBox from 5, and goes on
  // to 2 for the media box and resources. Page 7 takes 270 from 8 and stops when the chain returns
  // to itself. Font 9 becomes object 3, shared by both pages that name it.
  const std::vector<std::string> pages = {
      "<</Type /Page /MediaBox [0 0 595 842] /Resources <</Font <</F1 3 0 R >> >> /Parent 2 0 R >>",
      "<</Type /Page /Rotate 180 /CropBox [1 1 9 9] /MediaBox [0 0 595 842] /Resources <</Font <</F1 3 0 R >> >> "
      "/Parent 2 0 R >>",
      "<</Type /Page /Rotate 270 /Parent 2 0 R >>",
  };
  std::vector<TreeCase> cases;
  // A page, a font and a plain number: none can serve as a tree, not even page 3 as a tree of one,
  // so all three must give the same pages and log lines.
  for (const char* target : {"3 0 R", "9 0 R", "7"}) {
    cases.push_back({target, std::string("<< /Type /Catalog /Pages ") + target + " >>", tree, "/Root 1 0 R", pages,
                     {u"[PdfMerger] 常规路径未取到页面: in.pdf 原因=页面树遍历失败; 收集到0页;  xref条目=8\n",
                      u"[PdfMerger] 直接扫描页面对象取到 3 页: in.pdf\n"}});
  }
  Run(cases);
}

void PageCollectionTest::Run(std::span<const TreeCase> cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Log, document and state are reset because the fixture lives for the whole test: left-over
    // objects would shift the numbers in the expected text, and old lines would join the log.
    DiagnosticLog::Clear();
    doc = PdfDocument();
    state = PdfMerger();
    pdftest::PdfBuilder b;
    if (!c.catalog.empty()) b.AddObject(1, c.catalog);
    for (const auto& [num, body] : c.objects) b.AddObject(num, body);
    pdftest::XrefOptions o;
    o.trailerExtra = c.trailer;
    EXPECT_EQ(Collect(b.Build(o)), !c.pages.empty());
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(PageCollectionTest, BrokenOffsetsAreRebuiltByScanning) {
  std::string file = pdftest::SimpleDocument(3);
  // Every offset of the table points 1000 bytes too far.
  std::size_t at = file.find("xref\n");
  ASSERT_NE(at, std::string::npos);
  // Each used entry has its ten offset digits right in front of the matched text. Writing ten
  // digits over them keeps the file's length, so the table itself stays where startxref says.
  for (std::size_t p = file.find(" 00000 n", at); p != std::string::npos; p = file.find(" 00000 n", p + 1)) {
    file.replace(p - 10, 10, "0000009999");
  }
  // The first object read shows the table wrong; the reader rebuilds it
  // there, and the normal road finds the pages.
  ASSERT_TRUE(Collect(file));
  EXPECT_EQ(state.pageRefs.size(), 3u);
  EXPECT_TRUE(Log().empty());
  // Object 1, the catalog, is the first one read through the wrong table, and it is kept as the
  // place where the mismatch was noticed.
  EXPECT_EQ(doc.HeaderMismatchObject(), 1);
}

TEST_F(PageCollectionTest, DebugLinesOfTheCatalogLookup) {
  g_pdfDebug = true;
  pdftest::PdfBuilder b;
  b.AddObject(4, "<< /Type /Catalog /Pages 5 0 R >>");
  b.AddObject(5, "<< /Type /Pages /Kids [6 0 R] >>");
  b.AddObject(6, "<< /Type /Page >>");
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  std::int64_t offset = b.OffsetOf(4);
  ASSERT_TRUE(CollectPagesFromCatalog(state, doc, nullptr));
  std::vector<std::u16string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], FormatText(u"[dbg] xref[4] type=1 a=%lld b=0 cached=1\n", offset))
      << "the catalog scan has already read object 4";
  EXPECT_EQ(log.back(), u"[dbg] rootRef type=7 refNum=4 rootType=6 xrefHas=1\n");

  DiagnosticLog::Clear();
  PdfDocument direct;
  pdftest::PdfBuilder c;
  c.AddObject(2, "<< /Type /Pages /Kids [] >>");
  pdftest::XrefOptions o;
  // A /Root written as a dictionary has no object number, so the log shows refNum=-1 and no xref
  // line. Its empty /Kids counts as success at this level, although CollectSourcePages reports
  // failure for a file without pages.
  o.trailerExtra = "/Root << /Type /Catalog /Pages 2 0 R >>";
  ASSERT_TRUE(direct.OpenFromBytes(c.Build(o)));
  EXPECT_TRUE(CollectPagesFromCatalog(state, direct, nullptr));
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"[dbg] rootRef type=6 refNum=-1 rootType=6 xrefHas=0\n"}));

  DiagnosticLog::Clear();
  PdfDocument missing;
  pdftest::PdfBuilder m;
  m.AddObject(2, "<< /Type /Pages /Kids [] >>");
  o.trailerExtra = "/Root 8 0 R";
  ASSERT_TRUE(missing.OpenFromBytes(m.Build(o)));
  CollectFailure failure{};
  EXPECT_FALSE(CollectPagesFromCatalog(state, missing, &failure));
  EXPECT_EQ(failure, CollectFailure::CatalogUnreadable);
  // type=7 is printed for a /Root that is a reference, as in the first part, and rootType=0 where
  // nothing could be read behind it.
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"[dbg] xref 无条目 8\n",
                                                u"[dbg] rootRef type=7 refNum=8 rootType=0 xrefHas=0\n"}));
}

TEST_F(PageCollectionTest, HostileTreesEnd) {
  // A chain of 5000 single-kid levels: far below the depth bound nothing is collected.
  {
    pdftest::PdfBuilder b = mergetest::WithCatalog();
    constexpr int kLevels = 5000;
    for (int i = 2; i < kLevels; ++i) b.AddObject(i, "<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R] >>");
    b.AddObject(kLevels, "<< /Type /Page >>");
    ASSERT_TRUE(doc.OpenFromBytes(mergetest::BuildWithRoot(b)));
    RenumberMap renumber;
    // Called directly, since the scan for page objects would find page 5000 and hide the cut.
    // Being cut at the depth bound is not a failure: the walk returns true with no pages.
    EXPECT_TRUE(WalkPageTree(state, doc, MakeReference(2), {}, renumber));
    EXPECT_TRUE(state.pageRefs.empty());
  }
  // Each level lists the next one twice: 2^60 leaves if nothing stopped it.
  {
    PdfDocument bomb;
    PdfMerger bombState;
    pdftest::PdfBuilder b = mergetest::WithCatalog();
    // Sixty nodes, 2 to 61. A node is entered on its first visit alone, so node 61 is walked once
    // and its two listings of page 62 give the two pages.
    for (int i = 2; i < 62; ++i) {
      std::string next = std::to_string(i + 1) + " 0 R ";
      b.AddObject(i, "<< /Type /Pages /Kids [" + next + next + "] >>");
    }
    b.AddObject(62, "<< /Type /Page /Contents 63 0 R >>");
    b.AddStream(63, "", "q Q");
    ASSERT_TRUE(bomb.OpenFromBytes(mergetest::BuildWithRoot(b)));
    RenumberMap renumber;
    EXPECT_TRUE(WalkPageTree(bombState, bomb, MakeReference(2), {}, renumber));
    EXPECT_EQ(bombState.pageRefs.size(), 2u) << "each shared node is walked once; the last lists its page twice";
  }
  // One page listed 50 000 times: each listing is a page, up to the visit allowance.
  {
    PdfDocument wide;
    PdfMerger wideState;
    pdftest::PdfBuilder b = mergetest::WithCatalog();
    std::string kids;
    for (int i = 0; i < 50000; ++i) kids += "3 0 R ";
    b.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] >>");
    b.AddObject(3, "<< /Type /Page >>");
    ASSERT_TRUE(wide.OpenFromBytes(mergetest::BuildWithRoot(b)));
    RenumberMap renumber;
    EXPECT_TRUE(WalkPageTree(wideState, wide, MakeReference(2), {}, renumber));
    // The allowance grows with the size of the cross-reference table. This file's table is tiny,
    // so the limit is reached before the 50,000 listings are used up.
    const std::int64_t allowance =
        kPageTreeVisitAllowance + kPageTreeVisitsPerXrefEntry * static_cast<std::int64_t>(wide.Xref().size());
    EXPECT_EQ(static_cast<std::int64_t>(wideState.pageRefs.size()), allowance - 1) << "the root took one visit";
  }
  // A pages node that is its own kid, through an indirect object in between.
  {
    PdfDocument loop;
    PdfMerger loopState;
    pdftest::PdfBuilder b = mergetest::WithCatalog();
    b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
    // The body of object 3 is itself a reference, so the walk has to compare the node at the end
    // of the chain; comparing the kid's own number, 3, with the ancestors would miss the loop.
    b.AddObject(3, "2 0 R");
    b.AddObject(4, "<< /Type /Page >>");
    ASSERT_TRUE(loop.OpenFromBytes(mergetest::BuildWithRoot(b)));
    RenumberMap renumber;
    EXPECT_TRUE(WalkPageTree(loopState, loop, MakeReference(2), {}, renumber));
    EXPECT_EQ(loopState.pageRefs.size(), 1u) << "object 3 stands for node 2, an ancestor of itself: cut";
  }
}

}  // namespace
