#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include "support/pdf_builder.h"

namespace {

using pdftest::PdfBuilder;
using pdftest::XrefOptions;

// Bytes never loaded: the scan alone makes the table.
PdfDocument Raw(std::string bytes) { return PdfDocument(std::move(bytes), {}); }

TEST(RebuildTest, OffsetsAllWrong) {
  std::string bytes = pdftest::SimpleDocument(3);
  // Damage: six bytes of junk before the first object move every object away
  // from its table offset (startxref is corrected to find the moved table).
  const std::size_t table = bytes.rfind("xref\n0 1");
  bytes.insert(bytes.find("1 0 obj"), "junk6\n");
  ASSERT_TRUE(pdftest::ReplaceLast(bytes, "startxref\n" + std::to_string(table),
                                   "startxref\n" + std::to_string(table + 6)));
  PdfDocument doc = Raw(bytes);
  ASSERT_TRUE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.Xref().size(), 8u);
  EXPECT_EQ(doc.Xref().at(1).offset, static_cast<std::int64_t>(bytes.find("1 0 obj")));
  EXPECT_EQ(DictFind(doc.GetObject(1), "Type")->value.text, "Catalog");
  EXPECT_EQ(doc.GetObject(8).kind, PdfKind::Stream);
  EXPECT_NE(DictFind(doc.Trailer(), "Root"), nullptr) << "the file's last trailer with a /Root";
  std::vector<std::int32_t> pages;
  doc.FindPageObjectsByScan(pages);
  EXPECT_EQ(pages, (std::vector<std::int32_t>{3, 5, 7}));
}

TEST(RebuildTest, HeaderShapes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::int32_t> found;
  } cases[] = {
      {"number at the very start", "12 0 obj (a) endobj", {12}},
      {"object 0 is skipped", "%PDF\n0 0 obj (a)\n3 0 obj (b)", {3}},
      {"no white space before obj", "%PDF\n12 0obj (a)", {}},
      {"two spaces are fine", "%PDF\n12  0 obj (a)", {12}},
      {"NUL counts as white space", std::string("%PDF\n12\0" "0\0obj (a)", 17), {12}},
      {"numbers must be separated", "%PDF\n120 obj (a)", {}},
      {"endobj is not a header", "%PDF\n5 0 endobj", {}},
      {"header that does not parse", "%PDF\n5 0 obj ]", {}},
      {"letters before the number", "%PDF\nx12 0 obj (a)", {12}},
      {"generation reaching the start", "0 obj (a)", {}},
  };
  for (const Case& c : cases) {
    PdfDocument doc = Raw(c.bytes);
    EXPECT_EQ(doc.RebuildXrefByScan(), !c.found.empty()) << c.name;
    std::vector<std::int32_t> numbers;
    for (const auto& [num, e] : doc.Xref()) numbers.push_back(num);
    EXPECT_EQ(numbers, c.found) << c.name;
  }
}

TEST(RebuildTest, NothingFoundLeavesTheDocumentAlone) {
  PdfDocument doc("%PDF-1.4 no objects here obj", {{4, XrefEntry{1, 0, 0}}});
  doc.GetObject(4);
  EXPECT_FALSE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.Xref().size(), 1u);
  EXPECT_TRUE(doc.IsCached(4));
}

TEST(RebuildTest, LatestDefinitionWins) {
  PdfBuilder base;
  base.AddObject(1, "<< /Type /Catalog >>");
  base.AddObject(5, "(old)");
  std::string first = base.Build({XrefOptions::Kind::Classic, "/Root 1 0 R"});
  PdfBuilder update(first);
  update.AddObject(5, "(new)");
  XrefOptions o;
  o.prev = base.xrefOffset();
  const std::string bytes = update.Build(o);
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(bytes));
  EXPECT_EQ(doc.GetObject(5).text, "new");
  // A table that still names the old definition, its answer cached.
  PdfDocument stale(bytes, {{5, XrefEntry{1, base.OffsetOf(5), 0}}});
  ASSERT_EQ(stale.GetObject(5).text, "old");
  ASSERT_TRUE(stale.RebuildXrefByScan());
  EXPECT_EQ(stale.Xref().at(5).offset, update.OffsetOf(5)) << "the update's definition comes last in the file";
  EXPECT_EQ(stale.GetObject(5).text, "new") << "the cache was emptied and refilled";

  // Headers inside stream data are not definitions.
  PdfBuilder embedded;
  embedded.AddObject(5, "(real)");
  embedded.AddStream(6, "", "5 0 obj (inside a stream) endobj");
  PdfDocument raw = Raw(embedded.Build());
  ASSERT_TRUE(raw.RebuildXrefByScan());
  EXPECT_EQ(raw.GetObject(5).text, "real");
}

TEST(RebuildTest, ObjectStreamContentsGetType2Entries) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObjectStream(10, {{2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"}, {4, "<< /Type /Page /Parent 2 0 R >>"},
                         {1, "(shadowed)"}});
  XrefOptions o;
  o.kind = XrefOptions::Kind::Stream;
  std::string bytes = b.Build(o);
  // Damage: the startxref offset no longer leads to the table.
  ASSERT_TRUE(pdftest::ReplaceLast(bytes, "startxref\n", "startxref\n1"));
  PdfDocument doc = Raw(bytes);
  ASSERT_TRUE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.Xref().at(2).type, 2);
  EXPECT_EQ(doc.Xref().at(2).offset, 10);
  EXPECT_EQ(doc.Xref().at(4).gen, 1);
  EXPECT_EQ(doc.Xref().at(1).type, 1) << "found by the scan too: the file entry stays";
  EXPECT_NE(doc.DecodedObjectStream(10), nullptr);
  EXPECT_EQ(doc.FindCatalogByScan(), 1);
  std::vector<std::int32_t> pages = {99};
  doc.FindPageObjectsByScan(pages);
  EXPECT_EQ(pages, (std::vector<std::int32_t>{99, 4})) << "appended, the list is not cleared";
}

// Two documents in one file, as `cat a.pdf b.pdf` makes them: the second,
// with its objects in an object stream, is the file; the first fills only
// the numbers the second lacks, whichever of the two defines a number in
// plain.
TEST(RebuildTest, TheLastOfConcatenatedDocumentsIsTheFile) {
  PdfBuilder a;
  a.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  a.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  a.AddObject(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F 5 0 R >> >> >>");
  a.AddObject(5, "<< /Type /Font /BaseFont /First >>");
  a.AddObject(9, "(only in the first)");
  XrefOptions classic;
  classic.trailerExtra = "/Root 1 0 R";
  PdfBuilder b;
  b.AddObjectStream(10, {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                         {3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F 5 0 R >> >> >>"},
                         {5, "<< /Type /Font /BaseFont /Second >>"}});
  XrefOptions stream;
  stream.kind = XrefOptions::Kind::Stream;
  stream.trailerExtra = "/Root 1 0 R";
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded: the second's offsets are off by the first's length" : "scanned");
    PdfDocument doc = Raw(a.Build(classic) + b.Build(stream));
    if (loaded) {
      ASSERT_TRUE(doc.OpenFromBytes(a.Build(classic) + b.Build(stream)));
    } else {
      ASSERT_TRUE(doc.RebuildXrefByScan());
    }
    EXPECT_EQ(DictFind(doc.GetObject(5), "BaseFont")->value.text, "Second");
    EXPECT_EQ(doc.Xref().at(1).type, 2);
    EXPECT_EQ(doc.Xref().at(3).type, 2);
    EXPECT_EQ(doc.GetObject(9).text, "only in the first");
  }
}

TEST(RebuildTest, ManyHeadersWithoutEndstream) {
  // Every header opens a stream that never ends, as in a file cut off in
  // its middle: each runs to the end of the file, and the search for
  // "endstream" is not repeated from every header.
  std::string bytes = "%PDF-1.4\n";
  for (int i = 1; i <= 20000; ++i) bytes += std::to_string(i) + " 0 obj << >> stream\n";
  PdfDocument doc = Raw(bytes);
  EXPECT_TRUE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.Xref().size(), 20000u);
  EXPECT_EQ(doc.GetObject(20000).streamData, "") << "the last stream is empty";
}

TEST(RebuildTest, OverlappingObjectsCannotMakeTheWorkQuadratic) {
  // Each header opens a string that never closes, so every object would hold
  // the whole rest of the file: 20 000 objects of 120 KB on average. The
  // parse budget stops that long before.
  std::string bytes = "%PDF-1.4\n";
  for (int i = 1; i <= 20000; ++i) bytes += std::to_string(i) + " 0 obj (";
  PdfDocument doc = Raw(bytes);
  ASSERT_TRUE(doc.RebuildXrefByScan());
  EXPECT_EQ(doc.GetObject(1).kind, PdfKind::String);
  EXPECT_LT(doc.Xref().size(), 20000u) << "the scan gave up on headers once over the budget";
  std::uint64_t held = 0;
  for (const auto& [num, entry] : doc.Xref()) {
    if (doc.IsCached(num)) held += doc.GetObject(num).text.size();
  }
  EXPECT_LT(held, 16 * bytes.size() + (std::uint64_t{64} << 20));

  // One large stream read again and again (as entries that all point at
  // it would make the reader do): each copy counts.
  PdfBuilder b;
  b.AddStream(1, "", std::string(1 << 20, 'x'));
  PdfDocument same;
  ASSERT_TRUE(same.OpenFromBytes(b.Build()));
  std::size_t streams = 0;
  for (int i = 1; i < 200; ++i) {
    PdfObject copy;
    streams += same.ParseObjectAt(b.OffsetOf(1), copy) && copy.kind == PdfKind::Stream;
  }
  EXPECT_GT(streams, 16u) << "well within the budget: the file and 16 copies of it";
  EXPECT_LT(streams, 199u);
}

TEST(FindersTest, PagesAscendingAndTheFirstCatalog) {
  PdfBuilder b;
  b.AddObject(40, "<< /Type /Catalog >>");
  b.AddObject(1, "<< /Type /Catalog /Type /Other >>");
  b.AddObject(2, "<< /Type /Pages >>");
  b.AddObject(12, "<< /Type /Page >>");
  b.AddObject(7, "<< /Type /Page >>");
  b.AddObject(3, "<< /Type /Page >>");
  b.AddStream(9, "/Type /Page", "q Q");
  b.AddObject(5, "<< /Type (Page) >>");
  b.AddObject(6, "<< /Type /Pages /Type /Page >>");
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  std::vector<std::int32_t> pages;
  doc.FindPageObjectsByScan(pages);
  EXPECT_EQ(pages, (std::vector<std::int32_t>{3, 7, 12}));
  EXPECT_EQ(doc.FindCatalogByScan(), 1);
  EXPECT_TRUE(doc.IsCached(40)) << "the finders resolve through GetObject";

  PdfDocument none;
  ASSERT_TRUE(none.OpenFromBytes(pdftest::PdfBuilder().Build()));
  EXPECT_EQ(none.FindCatalogByScan(), 0);
}

}  // namespace
