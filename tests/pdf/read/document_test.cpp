#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "pdf/log/diagnostic_log.h"
#include "pdf/read/parser.h"
#include "support/pdf_builder.h"

namespace {

using pdftest::Deflate;
using pdftest::PdfBuilder;

// A document whose bytes and table a test sets directly.
PdfDocument WithObjects(const std::string& bytes, const XrefTable& table) {
  PdfDocument doc;
  doc.data = bytes;
  doc.xref = table;
  return doc;
}

using DocumentTest = DiagnosticTest;

TEST_F(DocumentTest, AbsentNumbersResolveToACachedNull) {
  PdfDocument doc = WithObjects("%PDF-1.4\n1 0 obj 5 endobj", {{1, {1, 9, 0}}});
  EXPECT_FALSE(doc.IsCached(2));
  EXPECT_EQ(doc.GetObject(2).kind, PdfKind::Null);
  EXPECT_TRUE(doc.IsCached(2));
  EXPECT_EQ(doc.GetObject(1).number, 5);
  EXPECT_TRUE(doc.IsCached(1));
}

TEST_F(DocumentTest, ParseObjectAtOffsets) {
  const std::string bytes = "%PDF-1.4\n   7 0 obj\n(seven)\nendobj\nxx 8 0 obj 1\n";
  struct Case {
    const char* name;
    std::int64_t offset;
    bool ok;
  } cases[] = {
      {"exact header", 12, true},
      {"three bytes early, at white space", 9, true},
      {"inside the header", 13, false},
      {"text that is not two numbers", 35, false},
      {"negative", -1, false},
      {"at the end", static_cast<std::int64_t>(bytes.size()), false},
  };
  PdfDocument doc = WithObjects(bytes, {});
  for (const Case& c : cases) {
    PdfObject o;
    EXPECT_EQ(doc.ParseObjectAt(c.offset, o), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(o.text, "seven") << c.name;
    }
  }
  PdfDocument other = WithObjects(bytes, {{3, {1, 12, 0}}, {4, {1, 35, 0}}});
  EXPECT_EQ(other.GetObject(3).text, "seven") << "the header's own number is not checked";
  EXPECT_EQ(other.GetObject(4).kind, PdfKind::Null);
  EXPECT_TRUE(other.IsCached(4));
}

TEST_F(DocumentTest, StreamLengths) {
  struct Case {
    const char* name;
    std::string object;  // placed at offset 9
    std::string data;    // expected streamData; "FAIL" when the parse fails
  } cases[] = {
      {"length shorter than the data", "1 0 obj << /Length 10 >>\nstream\n0123456789AB\nendstream", "0123456789"},
      {"length too long falls back to endstream",
       "1 0 obj << /Length 10000 >>\nstream\nabc\r\nendstream", "abc"},
      {"negative length", "1 0 obj << /Length -1 >>\nstream\nabc\nendstream", "abc"},
      {"no length", "1 0 obj << >>\nstream\r\nabc\n\n\r\nendstream", "abc"},
      {"indirect length to a non-number", "1 0 obj << /Length 2 0 R >>\nstream\nabcdef\nendstream", "abcdef"},
      {"indirect length to a number", "1 0 obj << /Length 3 0 R >>\nstream\nabcdef\nendstream", "abcd"},
      {"CR CR LF: one CR passed", "1 0 obj << /Length 3 >>\nstream\r\r\nabc", "\r\na"},
      {"lone CR", "1 0 obj << /Length 3 >>\nstream\rabc", "abc"},
      {"no line end at all", "1 0 obj << /Length 3 >>streamabc", "abc"},
      {"no endstream and no usable length", "1 0 obj << >>\nstream\nabc", "FAIL"},
      {"zero length", "1 0 obj << /Length 0 >>\nstream\nendstream", ""},
  };
  for (const Case& c : cases) {
    const std::string bytes = "%PDF-1.4\n" + c.object + "\n2 0 obj /NotANumber\n3 0 obj 4\n";
    const std::int64_t two = static_cast<std::int64_t>(bytes.find("2 0 obj"));
    const std::int64_t three = static_cast<std::int64_t>(bytes.find("3 0 obj"));
    PdfDocument doc = WithObjects(bytes, {{1, {1, 9, 0}}, {2, {1, two, 0}}, {3, {1, three, 0}}});
    PdfObject o;
    const bool ok = doc.ParseObjectAt(9, o);
    if (c.data == "FAIL") {
      EXPECT_FALSE(ok) << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(o.kind, PdfKind::Stream) << c.name;
    EXPECT_EQ(o.streamData, c.data) << c.name;
  }
  // A dictionary without "stream" stays a dictionary.
  PdfDocument plain = WithObjects("%PDF-1.4\n1 0 obj << /Length 3 >> endobj", {{1, {1, 9, 0}}});
  EXPECT_EQ(plain.GetObject(1).kind, PdfKind::Dictionary);
}

TEST_F(DocumentTest, ResolveDeepFollowsAtMostTenReferences) {
  PdfBuilder b;
  b.AddObject(7, "8 0 R");
  b.AddObject(8, "42");
  for (int i = 20; i < 32; ++i) b.AddObject(i, std::to_string(i + 1) + " 0 R");
  b.AddObject(32, "(end)");
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  PdfObject v = doc.ResolveDeep(doc.GetObject(7), 1);
  EXPECT_EQ(v.kind, PdfKind::Number);
  EXPECT_EQ(v.number, 42);
  PdfObject chain = doc.ResolveDeep(doc.GetObject(20), 1);
  ASSERT_EQ(chain.kind, PdfKind::Reference);
  EXPECT_EQ(chain.refNum, 30) << "objects 20 to 29 are read: ten steps in all";
  EXPECT_EQ(doc.ResolveDeep(MakeNumber(3), 1).number, 3);
  EXPECT_EQ(doc.ResolveDeep(MakeReference(99), 1).kind, PdfKind::Null);
}

TEST_F(DocumentTest, ObjectStreamDecodedOnceAndEachLookupLogged) {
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
  EXPECT_EQ(doc.streamCache.size(), 1u);
  const std::string& decoded = doc.streamCache.at(10);
  const std::int32_t raw = static_cast<std::int32_t>(decoded.size());
  ASSERT_EQ(DiagnosticLog::Lines().size(), 2u);
  EXPECT_EQ(DiagnosticLog::Lines()[0],
            FormatText(u"[dbg] obj5 -> ObjStm10 idx0: stmType=8 raw=%d N=2 First=9\n", raw));
  EXPECT_EQ(DiagnosticLog::Lines()[1],
            FormatText(u"[dbg] obj6 -> ObjStm10 idx1: stmType=8 raw=%d N=2 First=9\n", raw));
}

TEST_F(DocumentTest, LargeObjectStreamHeaderIsReadOnce) {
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

TEST_F(DocumentTest, ObjectStreamIndexDecidesNotTheHeaderNumbers) {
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

TEST_F(DocumentTest, ObjectStreamWithTheWrongPredictorIsReadAnyway) {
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
  EXPECT_EQ(found.streamCache.at(3).substr(0, content.size()), content);
  // Without declared columns only predictor 1 is retried: the type bytes stay.
  PdfDocument lost = WithObjects(build(""), {{3, {1, 9, 0}}, {1, {2, 3, 0}}, {2, {2, 3, 1}}});
  EXPECT_EQ(lost.GetObject(2).kind, PdfKind::Null);
  EXPECT_EQ(lost.streamCache.at(3), rows);
}

TEST_F(DocumentTest, DecodeParmsThroughReferences) {
  const std::string content = "1 0 (a)";
  const std::string rows = pdftest::PngUpRows(content + " ", 4);  // 8 bytes, two rows
  const std::string bytes = "%PDF-1.5\n5 0 obj << /Predictor 15 /Columns 4 >>\n6 0 obj 5 0 R\n";
  PdfDocument doc = WithObjects(bytes, {{5, {1, 9, 0}}, {6, {1, static_cast<std::int64_t>(bytes.find("6 0 obj")), 0}}});
  for (const char* parms : {"/DecodeParms 5 0 R", "/DecodeParms [6 0 R]", "/DP [<< /Predictor 15 /Columns 4 >>]"}) {
    const std::string dict = std::string("<< ") + parms + " >>";
    PdfLexer lexer(dict);
    PdfObject stream;
    ASSERT_TRUE(ParseObject(lexer, stream));
    stream.kind = PdfKind::Stream;
    stream.streamData = rows;
    EXPECT_EQ(DecodeStreamData(stream, &doc), content + " ") << parms;
    if (std::string_view(parms).find(" R") != std::string_view::npos) {
      EXPECT_EQ(DecodeStreamData(stream, nullptr), rows) << "no document: references are not followed";
    }
  }
}

TEST_F(DocumentTest, DecodeStreamDataByFilter) {
  const std::string packed = Deflate("inflated");
  std::string cut = packed;
  cut.resize(cut.size() - 3);
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    std::string want;
  } cases[] = {
      {"another filter: the raw bytes", "<< /Filter /LZWDecode >>", "\x80\x0B\x60", "\x80\x0B\x60"},
      {"no filter", "<< >>", "raw", "raw"},
      {"Flate", "<< /Filter /FlateDecode >>", packed, "inflated"},
      {"Flate cut short: nothing", "<< /Filter /FlateDecode >>", cut, ""},
      {"ASCII85 then Flate: inflated directly, which fails", "<< /Filter [/ASCII85Decode /FlateDecode] >>",
       "GhVa9$", ""},
      {"Flate behind another filter that is not applied", "<< /Filter [/Crypt /FlateDecode] >>", packed, "inflated"},
  };
  for (const Case& c : cases) {
    PdfLexer lexer(c.dict);
    PdfObject stream;
    ASSERT_TRUE(ParseObject(lexer, stream)) << c.name;
    stream.kind = PdfKind::Stream;
    stream.streamData = c.data;
    EXPECT_EQ(DecodeStreamData(stream, nullptr), c.want) << c.name;
  }
}

TEST_F(DocumentTest, ResolutionCyclesEndWithNull) {
  // 5 lives in object stream 5 (itself); 6 in 7 and 7 in 6.
  PdfDocument self = WithObjects("%PDF-1.5\n", {{5, {2, 5, 0}}, {6, {2, 7, 0}}, {7, {2, 6, 0}}});
  EXPECT_EQ(self.GetObject(5).kind, PdfKind::Null);
  EXPECT_EQ(self.GetObject(6).kind, PdfKind::Null);
  EXPECT_TRUE(self.IsCached(6));
  EXPECT_TRUE(self.IsCached(7));

  // A stream whose indirect Length is the stream itself: the inner request
  // yields Null, so the data runs to "endstream" and the outer one completes.
  const std::string bytes = "%PDF-1.4\n1 0 obj << /Length 1 0 R >>\nstream\nabc\nendstream\n";
  PdfDocument length = WithObjects(bytes, {{1, {1, 9, 0}}});
  PdfObject o = length.GetObject(1);
  EXPECT_EQ(o.kind, PdfKind::Stream);
  EXPECT_EQ(o.streamData, "abc");

  // A long chain of distinct containers ends without exhausting the stack.
  XrefTable chain;
  for (int i = 1; i <= 100000; ++i) chain[i] = XrefEntry{2, i + 1, 0};
  PdfDocument deep = WithObjects("%PDF-1.5\n", chain);
  EXPECT_EQ(deep.GetObject(1).kind, PdfKind::Null);
}

}  // namespace
