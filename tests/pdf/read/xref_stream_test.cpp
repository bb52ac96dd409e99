/*
 * Checks how a cross-reference stream is read when its declared predictor or columns may not fit
 * its rows: the reader tries several decodings, scores each by the in-file entries that lead to an
 * object header, and chooses one. The tests build a small PDF in memory, open it, and compare the
 * resulting table with the candidate and choice lines left in the diagnostic log. That log
 * outlives a single open, so a test that counts lines over several files has to clear it in
 * between. Streams that cannot be used must end in a table rebuilt by scanning.
 */
#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "pdf/log/diagnostic_log.h"
#include "support/pdf_builder.h"

namespace {

using pdftest::PdfBuilder;
using pdftest::XrefOptions;

class XrefStreamTest : public DiagnosticTest {
 protected:
  void SetUp() override {
    DiagnosticTest::SetUp();
    // Raised after the base set-up, so nothing the base does to the flag can undo it; the helpers
    // below look for "[dbg]" lines.
    g_pdfDebug = true;
  }
  static std::size_t CandidateLines() {
    std::size_t n = 0;
    for (const auto& line : DiagnosticLog::Lines()) n += line.starts_with(u"[dbg] xref候选: ");
    return n;
  }
  // Returns the first choice line. Without one the result is empty, which fails the comparison
  // with the expected text instead of passing unnoticed.
  static std::u16string ChosenLine() {
    for (const auto& line : DiagnosticLog::Lines()) {
      if (line.starts_with(u"[dbg] xref选用 ")) return line;
    }
    return u"";
  }
};

// One row for /W [1 2 1], the middle field high byte first: Row(1, 20, 0) gives 01 00 14 00.
// field2 must stay below 65536 and field3 below 256, or high bits are lost.
std::string Row(int type, int field2, int field3) {
  return {static_cast<char>(type), static_cast<char>(field2 >> 8), static_cast<char>(field2 & 0xFF),
          static_cast<char>(field3)};
}

// A file with object 1 at offset 9 and a hand-made cross-reference stream
// (number 2) whose dictionary holds `entries` and whose data is `rows`.
std::string WithXrefStream(const std::string& entries, const std::string& rows) {
  // The header line is 9 bytes long, which puts object 1 at offset 9, the value the rows use as a
  // correct offset.
  std::string bytes = "%PDF-1.5\n1 0 obj << /Type /Catalog >> endobj\n";
  // Taken before object 2 is appended, so startxref points at the stream object's own header.
  const std::size_t at = bytes.size();
  bytes += "2 0 obj << /Type /XRef " + entries + " /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return bytes;
}

TEST_F(XrefStreamTest, PngRowsDeclaredAsPredictor12AreReadWith15) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.AddObject(3, "(three)");
  XrefOptions o;
  o.kind = XrefOptions::Kind::Stream;
  o.predictor = 12;
  o.trailerExtra = "/Root 1 0 R";
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build(o))) << "the PNG rows carry type bytes";
  EXPECT_EQ(doc.Xref().size(), 4u);
  EXPECT_EQ(doc.Xref().at(3).offset, b.OffsetOf(3));
  EXPECT_EQ(doc.GetObject(3).text, "three");
  EXPECT_EQ(CandidateLines(), 7u) << "one column candidate: the declared columns are the width";
  ASSERT_FALSE(DiagnosticLog::Lines().empty());
  EXPECT_TRUE(DiagnosticLog::Lines()[0].starts_with(u"[dbg] xref候选: Predictor=12 Columns=7 解压=")) ;
  // Declared 12 is tried without type bytes in the rows, so it misreads these; 15 takes the type
  // byte of each row into account and finds all the headers.
  EXPECT_EQ(ChosenLine(), u"[dbg] xref选用 Predictor=15（声明=12, 声明Columns=7, 行宽=7）得分=1000\n");
  // The kept trailer of a stream-only file is the stream's dictionary.
  EXPECT_EQ(doc.Trailer().kind, PdfKind::Dictionary);
  EXPECT_NE(DictFind(doc.Trailer(), "W"), nullptr);
  EXPECT_NE(DictFind(doc.Trailer(), "Root"), nullptr);
  EXPECT_TRUE(doc.Trailer().streamData.empty());
}

TEST_F(XrefStreamTest, ScoresAndCandidateCounts) {
  // Object 1 is at 9; the rows of W [1 2 1] are 4 bytes wide.
  const std::string good = Row(1, 9, 0);
  // Offset 20 falls on the "/" of /Type inside object 1, where no object header starts, so this
  // row scores nothing.
  const std::string wrong = Row(1, 20, 0);
  struct Case {
    const char* name;
    std::string entries;
    std::string rows;
    std::size_t candidates;
    std::u16string chosen;
  } cases[] = {
      {"declared reading right", "/W [1 2 1] /Size 2 /Index [1 1]", good, 7,
       u"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=1000\n"},
      {"offsets wrong, Columns absent: one column candidate", "/W [1 2 1] /Size 2 /Index [1 1]", wrong, 7,
       u"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=0\n"},
      {"offsets wrong, Columns differ from the width: two", 
       "/W [1 2 1] /Size 2 /Index [1 1] /DecodeParms << /Columns 3 >>", wrong, 14,
       u"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=3, 行宽=4）得分=0\n"},
      {"undeclared predictor adds a candidate", "/W [1 2 1] /Size 2 /Index [1 1] /DecodeParms << /Predictor 7 >>",
       wrong, 8, u"[dbg] xref选用 Predictor=7（声明=7, 声明Columns=4, 行宽=4）得分=0\n"},
      {"only type-2 entries: the first fitting reading", "/W [1 2 1] /Size 7 /Index [5 2]",
       Row(2, 9, 0) + Row(2, 9, 1), 7, u"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=0\n"},
  };
  for (const Case& c : cases) {
    // Without this the counts would add up over the cases: the second would see 14 candidate lines
    // instead of 7.
    DiagnosticLog::Clear();
    PdfDocument doc;
    // A best score of 0 does not fail the open; a reading is still chosen and logged.
    EXPECT_TRUE(doc.OpenFromBytes(WithXrefStream(c.entries, c.rows))) << c.name;
    EXPECT_EQ(CandidateLines(), c.candidates) << c.name;
    EXPECT_EQ(ChosenLine(), c.chosen) << c.name;
  }
}

TEST_F(XrefStreamTest, APartlyRightReadingLosesToABetterOne) {
  // Rows 1/9/0 and 1/20/0: the plain reading finds one of two headers. The
  // tag-less Up reading turns the second row into type 2, leaving one
  // in-file entry that is right, and wins.
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(WithXrefStream("/W [1 2 1] /Size 3 /Index [1 2]", Row(1, 9, 0) + Row(1, 20, 0))));
  ASSERT_FALSE(DiagnosticLog::Lines().empty());
  EXPECT_EQ(DiagnosticLog::Lines()[0], u"[dbg] xref候选: Predictor=1 Columns=4 解压=8字节 得分=500\n");
  EXPECT_EQ(ChosenLine(), u"[dbg] xref选用 Predictor=12（声明=1, 声明Columns=4, 行宽=4）得分=1000\n");
  // Up adds the row above: 01 00 14 00 plus 01 00 09 00 gives 02 00 1D 00, a type 2 entry. It is
  // left out of the score, so one right entry of one makes 1000.
  EXPECT_EQ(doc.Xref().at(2).type, 2);
}

TEST_F(XrefStreamTest, EntriesAndRanges) {
  // w0 = 0: every row is type 1. Index with an odd last item.
  PdfDocument noType;
  // The pairs are (1,1) and (4,1); the final 7 has no count and is dropped. Rows are 3 bytes: 00
  // 09 00 and 00 30 02. The explicit length 6 keeps the NUL bytes.
  ASSERT_TRUE(noType.OpenFromBytes(WithXrefStream("/W [0 2 1] /Size 9 /Index [1 1 4 1 7]",
                                                  std::string("\x00\x09\x00\x00\x30\x02", 6))));
  ASSERT_EQ(noType.Xref().size(), 2u);
  EXPECT_EQ(noType.Xref().at(1).offset, 9);
  EXPECT_EQ(noType.Xref().at(4).offset, 0x30);
  EXPECT_EQ(noType.Xref().at(4).gen, 2);

  // Types 0 and 3 record nothing; type 2 keeps container and index; rows
  // missing at the end stop the walk.
  PdfDocument types;
  // Without /Index the rows number objects from 0, so the third row belongs to object 2.
  ASSERT_TRUE(types.OpenFromBytes(WithXrefStream("/W [1 2 1] /Size 4",
                                                 Row(0, 0, 0) + Row(1, 9, 0) + Row(2, 7, 3) + Row(3, 1, 1))));
  EXPECT_EQ(types.Xref().size(), 2u);
  EXPECT_EQ(types.Xref().at(2).type, 2);
  EXPECT_EQ(types.Xref().at(2).offset, 7);
  EXPECT_EQ(types.Xref().at(2).gen, 3);
}

TEST_F(XrefStreamTest, EntriesIntoOneLongRunAreCheckedOnce) {
  // 20 000 entries point at different places of one long white-space run in
  // front of the only header: each check would walk the rest of the run.
  std::string bytes = "%PDF-1.5\n" + std::string(200000, ' ') + "1 0 obj (one) endobj\n";
  const std::size_t xrefAt = bytes.size();
  std::string rows;
  for (int i = 0; i < 20000; ++i) {
    // Offsets run from 9 to 199999, all inside the white space that ends at the header at 200009.
    // They need three bytes, hence /W [1 3 0] instead of Row.
    const std::uint32_t offset = 9 + static_cast<std::uint32_t>(i) * 10;
    rows += std::string{'\x01', static_cast<char>(offset >> 16), static_cast<char>((offset >> 8) & 0xFF),
                        static_cast<char>(offset & 0xFF)};
  }
  bytes += "2 0 obj << /Type /XRef /W [1 3 0] /Size 20001 /Index [1 20000] /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(xrefAt) + "\n%%EOF\n";
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(bytes));
  // Full marks although the header reached is object 1's for all 20 000 entries: the score asks
  // for a header, not for a matching number.
  EXPECT_EQ(ChosenLine(), u"[dbg] xref选用 Predictor=1（声明=1, 声明Columns=4, 行宽=4）得分=1000\n");
  EXPECT_EQ(doc.GetObject(1).text, "one");
}

TEST_F(XrefStreamTest, BrokenSectionsFail) {
  const std::string rows = Row(1, 9, 0);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no W", WithXrefStream("/Size 2", rows)},
      {"W too short", WithXrefStream("/W [1 2] /Size 2", rows)},
      {"no Size", WithXrefStream("/W [1 2 1]", rows)},
      {"zero width", WithXrefStream("/W [0 0 0] /Size 2", rows)},
      {"not a stream", "%PDF-1.5\n1 0 obj << /W [1 2 1] /Size 2 >> endobj\nstartxref\n9\n"},
      {"Flate data that does not inflate", WithXrefStream("/W [1 2 1] /Size 2 /Filter /FlateDecode", rows)},
      {"no reading holds the rows", WithXrefStream("/W [1 2 1] /Size 5", rows)},
  };
  // The section fails; the file still opens, rebuilt by scan.
  for (const Case& c : cases) {
    PdfDocument doc;
    EXPECT_TRUE(doc.OpenFromBytes(c.bytes)) << c.name;
    // Opening succeeds either way, so the recovery kind and its reason are what prove that the
    // stream was rejected.
    EXPECT_EQ(doc.TableRecovery(), PdfDocument::Recovery::Rebuilt) << c.name;
    EXPECT_EQ(doc.RecoveryReason(), OpenFailure::BrokenXref) << c.name;
  }
}

}  // namespace
