#include "pdf/read/object_stream.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/document.h"
#include "support/pdf_builder.h"
#include "with_objects.h"

namespace {

using pdftest::Deflate;
using pdftest::PdfBuilder;

using ObjectStreamTest = DiagnosticTest;

TEST(CountObjectStreamPairsTest, Table) {
  const std::string body = "1 0 2 5 3 9 (abc) (def) (ghi)";
  struct Case {
    const char* name;
    std::string bytes;
    int n;
    std::int64_t first;
    int count;
  } cases[] = {
      {"all pairs valid", body, 3, 12, 3},
      {"stops at n", body, 2, 12, 2},
      {"header shorter than n", body, 5, 12, 3},
      {"offset past the end", "1 0 2 500 (abc)", 2, 10, 1},
      {"negative offset", "1 -1 (abc)", 1, 5, 0},
      {"first beyond the data", body, 3, 1000, 0},
      {"first zero", body, 3, 0, 0},
      {"n zero", body, 0, 12, 0},
      {"empty", "", 3, 12, 0},
      {"not numbers", "a b c d (x)", 2, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountObjectStreamPairs(c.bytes, c.n, c.first), c.count) << c.name;
  }
}

TEST_F(ObjectStreamTest, ObjectStreamDecodedOnceAndEachLookupLogged) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog >>");
  b.AddObjectStream(10, {{5, "<< /Kind (five) >>"}, {6, "[6]"}});
  pdftest::XrefOptions o;
  o.kind = pdftest::XrefOptions::Kind::Stream;
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build(o)));
  g_pdfDebug = true;
  PdfObject five = doc.GetObject(5);
  PdfObject six = doc.GetObject(6);
  doc.GetObject(5);  // cached: no second line
  EXPECT_EQ(DictFind(five, "Kind")->value.text, "five");
  ASSERT_EQ(six.items.size(), 1u);
  const std::string* decoded = doc.DecodedObjectStream(10);
  ASSERT_NE(decoded, nullptr);
  const std::int32_t raw = static_cast<std::int32_t>(decoded->size());
  ASSERT_EQ(DiagnosticLog::Lines().size(), 2u);
  EXPECT_EQ(DiagnosticLog::Lines()[0],
            FormatText(u"[dbg] obj5 -> ObjStm10 idx0: stmType=8 raw=%d N=2 First=9\n", raw));
  EXPECT_EQ(DiagnosticLog::Lines()[1],
            FormatText(u"[dbg] obj6 -> ObjStm10 idx1: stmType=8 raw=%d N=2 First=9\n", raw));
}

TEST_F(ObjectStreamTest, LargeObjectStreamHeaderIsReadOnce) {
  // 20 000 objects in one stream: reading the header up to each index anew
  // would cost 200 million pairs.
  std::vector<std::pair<int, std::string>> objects;
  for (int i = 0; i < 20000; ++i) objects.emplace_back(i + 2, std::to_string(i));
  PdfBuilder b;
  b.AddObjectStream(1, objects);
  pdftest::XrefOptions o;
  o.kind = pdftest::XrefOptions::Kind::Stream;
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build(o)));
  int right = 0;
  for (int i = 0; i < 20000; ++i) right += doc.GetObject(i + 2).number == i;
  EXPECT_EQ(right, 20000);
}

TEST_F(ObjectStreamTest, ObjectStreamIndexDecidesNotTheHeaderNumbers) {
  // Header pairs out of object-number order, and numbers that match nothing.
  const std::string content = "9 7 3 0 (first)(second)";
  const std::string bytes = "%PDF-1.5\n4 0 obj << /N 2 /First 8 /Length " +
                            std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream\n";
  PdfDocument doc = WithObjects(bytes, {{4, {1, 9, 0}}, {3, {2, 4, 0}}, {9, {2, 4, 1}}, {7, {2, 4, 2}}, {8, {2, 12, 0}}});
  EXPECT_EQ(doc.GetObject(3).text, "second") << "index 0: offset 7";
  EXPECT_EQ(doc.GetObject(9).text, "first") << "index 1: offset 0";
  EXPECT_EQ(doc.GetObject(7).kind, PdfKind::Null) << "index beyond N";
  EXPECT_EQ(doc.GetObject(8).kind, PdfKind::Null) << "container missing";
  g_pdfDebug = true;
  EXPECT_EQ(WithObjects(bytes, {{4, {1, 9, 0}}, {5, {2, 1, 0}}}).GetObject(5).kind, PdfKind::Null);
  EXPECT_TRUE(DiagnosticLog::Lines().empty()) << "no line when the container is not a stream";
}

TEST_F(ObjectStreamTest, ObjectStreamWithTheWrongPredictorIsReadAnyway) {
  const std::string content = "1 0 2 4 (a) (b)";
  // Rows of 5 with PNG type bytes, declared as tag-less None (Predictor 10).
  std::string padded = content + std::string(5 - content.size() % 5, ' ');
  const std::string rows = pdftest::PngUpRows(padded, 5);
  auto build = [&](const std::string& parms) {
    const std::string packed = Deflate(rows);
    return "%PDF-1.5\n3 0 obj << /N 2 /First 8 /Filter /FlateDecode " + parms + " /Length " +
           std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream\n";
  };
  PdfDocument found = WithObjects(build("/DecodeParms << /Predictor 10 /Columns 5 >>"),
                                  {{3, {1, 9, 0}}, {1, {2, 3, 0}}, {2, {2, 3, 1}}});
  EXPECT_EQ(found.GetObject(1).text, "a");
  EXPECT_EQ(found.GetObject(2).text, "b");
  ASSERT_NE(found.DecodedObjectStream(3), nullptr);
  EXPECT_EQ(found.DecodedObjectStream(3)->substr(0, content.size()), content);
  // Without declared columns only predictor 1 is retried: the type bytes stay.
  PdfDocument lost = WithObjects(build(""), {{3, {1, 9, 0}}, {1, {2, 3, 0}}, {2, {2, 3, 1}}});
  EXPECT_EQ(lost.GetObject(2).kind, PdfKind::Null);
  ASSERT_NE(lost.DecodedObjectStream(3), nullptr);
  EXPECT_EQ(*lost.DecodedObjectStream(3), rows);
  // The retry takes its columns only from a dictionary written directly: in
  // an array they are not seen, so again only predictor 1 is retried.
  PdfDocument inArray = WithObjects(build("/DecodeParms [<< /Predictor 10 /Columns 5 >>]"),
                                    {{3, {1, 9, 0}}, {1, {2, 3, 0}}, {2, {2, 3, 1}}});
  EXPECT_EQ(inArray.GetObject(2).kind, PdfKind::Null);
  ASSERT_NE(inArray.DecodedObjectStream(3), nullptr);
  EXPECT_EQ(*inArray.DecodedObjectStream(3), rows);
}

// Data that stops inflating part way keeps the objects before the damage:
// a checksum that no longer matches loses none, a cut tail only what lies
// past the cut.
TEST_F(ObjectStreamTest, ObjectsBeforeTheDamageOfAnObjectStreamRead) {
  std::string noise;
  for (unsigned x = 7; noise.size() < 3000; x = x * 1103515245u + 12345u) noise += static_cast<char>('a' + (x >> 16) % 26);
  const std::string content = "1 0 2 4 3 8 (a) (b) (" + noise + ")";
  const std::string packed = Deflate(content);
  std::string badSum = packed;
  badSum.back() = static_cast<char>(badSum.back() ^ 0x20);
  const struct {
    const char* name;
    std::string data;
    bool third;  // the object after the damage reads too
  } cases[] = {
      {"checksum broken", badSum, true},
      {"tail cut", packed.substr(0, packed.size() / 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = "%PDF-1.5\n4 0 obj << /N 3 /First 12 /Filter /FlateDecode /Length " +
                              std::to_string(c.data.size()) + " >>\nstream\n" + c.data + "\nendstream\n";
    PdfDocument doc = WithObjects(bytes, {{4, {1, 9, 0}}, {1, {2, 4, 0}}, {2, {2, 4, 1}}, {3, {2, 4, 2}}});
    EXPECT_EQ(doc.GetObject(1).text, "a");
    EXPECT_EQ(doc.GetObject(2).text, "b");
    const std::string third = doc.GetObject(3).text;
    if (c.third) {
      EXPECT_EQ(third, noise);
    } else {
      EXPECT_LT(third.size(), noise.size());
      EXPECT_EQ(noise.rfind(third, 0), 0u) << "at most what came before the cut";
    }
  }
}

}  // namespace

namespace {

// An object stream whose data inflates past the bound (twice the file plus
// 16 MiB) is refused, whether the table leads to it or the scan of a broken
// table meets it: its objects read as Null and the document counts it, while
// a sound object stream beside it still reads.
TEST(ObjectStreamBoundTest, AStreamDecodingPastTheBoundIsRefusedOnEveryRoad) {
  for (const bool brokenTable : {false, true}) {
    SCOPED_TRACE(brokenTable ? "recovery" : "table");
    PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog >>");
    b.AddObjectStream(10, {{5, "(sound)"}});
    b.AddObjectStream(11, {{6, "(bomb)" + pdftest::SparselyVaried(24u << 20)}});
    pdftest::XrefOptions o;
    o.kind = pdftest::XrefOptions::Kind::Stream;
    std::string bytes = b.Build(o);
    ASSERT_LT(bytes.size(), 1u << 20);
    // Damage: the startxref offset no longer leads to the table.
    if (brokenTable) {
      ASSERT_TRUE(pdftest::ReplaceLast(bytes, "startxref\n", "startxref\n1"));
    }
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(bytes));
    EXPECT_EQ(doc.GetObject(5).text, "sound");
    EXPECT_EQ(doc.GetObject(6).kind, PdfKind::Null);
    EXPECT_EQ(doc.ObjectStreamsRefused(), 1u);
    EXPECT_EQ(doc.DecodedObjectStream(11), nullptr);
  }
}

}  // namespace

namespace {

// An object stream whose data passes the size kept in memory is decoded
// once and released, on both roads: its objects all read as stored, the
// first request parsing the rest, so no later one decodes it again.
TEST_F(ObjectStreamTest, ALargeObjectStreamIsParsedOnceAndItsDataReleased) {
  constexpr int kMembers = 3000;
  const std::string padding(512, 'x');
  std::vector<std::pair<int, std::string>> objects;
  for (int i = 0; i < kMembers; ++i) {
    std::string member = std::to_string(i);
    member.append(" (").append(padding).append(")]");
    objects.emplace_back(i + 5, member.insert(0, 1, '['));
  }
  for (const bool brokenTable : {false, true}) {
    SCOPED_TRACE(brokenTable ? "recovery" : "table");
    DiagnosticLog::Clear();
    PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog >>");
    b.AddObjectStream(2, objects);
    pdftest::XrefOptions o;
    o.kind = pdftest::XrefOptions::Kind::Stream;
    std::string bytes = b.Build(o);
    if (brokenTable) {
      ASSERT_TRUE(pdftest::ReplaceLast(bytes, "startxref\n", "startxref\n1"));
    }
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(bytes));
    EXPECT_EQ(doc.DecodedObjectStream(2), nullptr);
    g_pdfDebug = true;
    int right = 0;
    for (int i = kMembers - 1; i >= 0; --i) {
      const PdfObject value = doc.GetObject(i + 5);
      right += value.items.size() == 2 && value.items[0].number == i && value.items[1].text == padding;
    }
    g_pdfDebug = false;
    EXPECT_EQ(right, kMembers);
    EXPECT_EQ(doc.DecodedObjectStream(2), nullptr);
    int decodes = 0;
    for (const std::u16string& line : DiagnosticLog::Lines()) decodes += line.find(u"-> ObjStm2 ") != std::u16string::npos;
    EXPECT_EQ(decodes, 1);
  }
}

}  // namespace
