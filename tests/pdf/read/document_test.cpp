/*
 * Tests how the document turns table entries and raw bytes into objects: parsing at an offset,
 * finding the end of a stream, following references, caching and ending cycles. Many tests skip
 * opening and hand WithObjects a small byte string with a table written by hand, where an entry
 * {1, offset, 0} places an object in the file and {2, container, 0} puts it inside an object
 * stream. The others build a whole file and open it. GetObject ties the parts together, since it
 * consults the table, parses, checks the header's number and caches the answer, Null included.
 */
#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

#include "pdf/read/limits.h"
#include "support/pdf_builder.h"
#include "with_objects.h"

namespace {

using pdftest::PdfBuilder;

using DocumentTest = DiagnosticTest;

TEST_F(DocumentTest, AbsentNumbersResolveToACachedNull) {
  // The header "%PDF-1.4" and its line end take nine bytes, so the object starts at offset 9. The
  // same holds for the other entries with a 9 in these tests.
  PdfDocument doc = WithObjects("%PDF-1.4\n1 0 obj 5 endobj", {{1, {1, 9, 0}}});
  EXPECT_FALSE(doc.IsCached(2));
  EXPECT_EQ(doc.GetObject(2).kind, PdfKind::Null);
  // The Null is remembered too, so asking again for an absent number needs no new lookup.
  EXPECT_TRUE(doc.IsCached(2));
  EXPECT_EQ(doc.GetObject(1).number, 5);
  EXPECT_TRUE(doc.IsCached(1));
}

TEST_F(DocumentTest, ParseObjectAtOffsets) {
  // The three spaces are at offsets 9 to 11, the header of object 7 at 12 and the "xx" at 35.
  // Leading white space is skipped, but from 13 the object number is already cut off and no header
  // can be read.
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
  // The table can be empty, because ParseObjectAt goes by the offset and does not ask which number
  // it finds there.
  PdfDocument doc = WithObjects(bytes, {});
  for (const Case& c : cases) {
    PdfObject o;
    EXPECT_EQ(doc.ParseObjectAt(c.offset, o), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(o.text, "seven") << c.name;
    }
  }
  // GetObject checks the header's number: an entry for 3 that leads to the
  // header of 7 makes the table untrusted, and the scan's table has no 3.
  PdfDocument other = WithObjects(bytes, {{3, {1, 12, 0}}, {4, {1, 35, 0}}});
  EXPECT_EQ(other.GetObject(3).kind, PdfKind::Null);
  EXPECT_EQ(other.HeaderMismatchObject(), 3);
  // The given table has no entry for 7; that it can be read shows the scan's table has taken over.
  EXPECT_EQ(other.GetObject(7).text, "seven");
  EXPECT_EQ(other.GetObject(4).kind, PdfKind::Null);
  EXPECT_TRUE(other.IsCached(4));
}

// The length is believed where the data it marks off is followed by "endstream"; otherwise the
// data runs to that keyword, less the line end before it. So /Length 10 over twelve bytes gives
// all twelve, while /Length 5 over "abc", CR, LF and one more line end keeps the CR LF as data.
// With no "endstream" at all a usable length is taken as it is.
TEST_F(DocumentTest, StreamLengths) {
  struct Case {
    const char* name;
    std::string object;  // placed at offset 9
    std::string data;    // expected streamData; "FAIL" when the parse fails
  } cases[] = {
      {"length shorter than the data runs to endstream",
       "1 0 obj << /Length 10 >>\nstream\n0123456789AB\nendstream", "0123456789AB"},
      {"length too long falls back to endstream",
       "1 0 obj << /Length 10000 >>\nstream\nabc\r\nendstream", "abc"},
      {"length too long inside the file falls back to endstream",
       "1 0 obj << /Length 12 >>\nstream\nabc\nendstream", "abc"},
      {"length zero with data", "1 0 obj << /Length 0 >>\nstream\nabc\nendstream", "abc"},
      {"a right length keeps line ends inside the data", "1 0 obj << /Length 5 >>\nstream\nabc\r\n\nendstream",
       "abc\r\n"},
      {"endstream after white space", "1 0 obj << /Length 3 >>\nstream\nabc \r\n endstream", "abc"},
      {"negative length", "1 0 obj << /Length -1 >>\nstream\nabc\nendstream", "abc"},
      {"no length", "1 0 obj << >>\nstream\r\nabc\n\n\r\nendstream", "abc"},
      {"indirect length to a non-number", "1 0 obj << /Length 2 0 R >>\nstream\nabcdef\nendstream", "abcdef"},
      {"indirect length to a number", "1 0 obj << /Length 3 0 R >>\nstream\nabcdef\nendstream", "abcdef"},
      {"indirect length to the right number", "1 0 obj << /Length 3 0 R >>\nstream\nabcd\nendstream", "abcd"},
      {"CR CR LF: one CR passed", "1 0 obj << /Length 3 >>\nstream\r\r\nabc", "\r\na"},
      {"lone CR", "1 0 obj << /Length 3 >>\nstream\rabc", "abc"},
      {"no line end at all", "1 0 obj << /Length 3 >>streamabc", "abc"},
      {"no endstream and no usable length: a cut-off file", "1 0 obj << >>\nstream\nabc",
       "abc\n2 0 obj /NotANumber\n3 0 obj 4"},
      {"zero length", "1 0 obj << /Length 0 >>\nstream\nendstream", ""},
  };
  for (const Case& c : cases) {
    // Objects 2 and 3 are the targets of the indirect lengths: a name, which is no length, and the
    // number 4, which is right for "abcd" and too short for "abcdef". They also form the tail that
    // a stream without an end runs into.
    const std::string bytes = "%PDF-1.4\n" + c.object + "\n2 0 obj /NotANumber\n3 0 obj 4\n";
    // Looked up for each row, since the object before them varies in length.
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
  // The /Length entry alone does not make a stream; the keyword has to follow the dictionary.
  EXPECT_EQ(plain.GetObject(1).kind, PdfKind::Dictionary);
}

TEST_F(DocumentTest, ResolveDeepFollowsAtMostTenReferences) {
  PdfBuilder b;
  b.AddObject(7, "8 0 R");
  b.AddObject(8, "42");
  // A chain 20 -> 21 -> ... two references longer than ResolveDeep follows.
  const int end = 20 + kMaxReferenceSteps + 2;
  for (int i = 20; i < end; ++i) b.AddObject(i, std::to_string(i + 1) + " 0 R");
  b.AddObject(end, "(end)");
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  PdfObject v = doc.ResolveDeep(doc.GetObject(7), 1);
  EXPECT_EQ(v.kind, PdfKind::Number);
  EXPECT_EQ(v.number, 42);
  // GetObject has read object 20 and returned its reference to 21; the 1 counts that step. Nine
  // more, over 21 to 29, leave the reference to 30, which is returned unresolved instead of as
  // Null.
  PdfObject chain = doc.ResolveDeep(doc.GetObject(20), 1);
  ASSERT_EQ(chain.kind, PdfKind::Reference);
  EXPECT_EQ(chain.refNum, 20 + kMaxReferenceSteps) << "objects 20 to 29 are read: ten steps in all";
  EXPECT_EQ(doc.ResolveDeep(MakeNumber(3), 1).number, 3);
  // A reference to a number the file does not have ends in Null, not in the reference itself.
  EXPECT_EQ(doc.ResolveDeep(MakeReference(99), 1).kind, PdfKind::Null);
}

TEST_F(DocumentTest, TakeObjectForImportCachesNoFileObject) {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog >>");
  b.AddStream(2, "", "stream bytes");
  b.AddObjectStream(10, {{5, "(five)"}});
  pdftest::XrefOptions o;
  // An object inside an object stream can be listed by a cross-reference stream but not by a
  // classic table, so object 5 needs this kind.
  o.kind = pdftest::XrefOptions::Kind::Stream;
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(b.Build(o)));
  PdfObject taken = doc.TakeObjectForImport(2);
  EXPECT_EQ(taken.kind, PdfKind::Stream);
  EXPECT_EQ(taken.streamData, "stream bytes");
  EXPECT_FALSE(doc.IsCached(2)) << "parsed straight into the answer";
  EXPECT_EQ(doc.TakeObjectForImport(5).text, "five");
  EXPECT_TRUE(doc.IsCached(5)) << "an object inside an object stream is GetObject's answer";
  EXPECT_EQ(doc.TakeObjectForImport(99).kind, PdfKind::Null);
  EXPECT_TRUE(doc.IsCached(99));
  // Puts object 1 in the cache first, so the import below meets an answer that is already there.
  ASSERT_EQ(doc.GetObject(1).kind, PdfKind::Dictionary);
  EXPECT_EQ(DictFind(doc.TakeObjectForImport(1), "Type")->value.text, "Catalog") << "a cached answer is used";
}

TEST_F(DocumentTest, ResolutionCyclesEndWithNull) {
  // 5 lives in object stream 5 (itself); 6 in 7 and 7 in 6.
  PdfDocument self = WithObjects("%PDF-1.5\n", {{5, {2, 5, 0}}, {6, {2, 7, 0}}, {7, {2, 6, 0}}});
  // The file holds nothing but its header line, so these answers rest on the entries alone.
  // Reading 5 needs container 5, which is already being read, and that inner request has to yield
  // Null instead of recursing.
  EXPECT_EQ(self.GetObject(5).kind, PdfKind::Null);
  EXPECT_EQ(self.GetObject(6).kind, PdfKind::Null);
  EXPECT_TRUE(self.IsCached(6));
  // Asking for 6 went through 7, so both ends of the cycle are settled and cached after one call.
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
  // Object 1 lies in 2, 2 in 3, and so on up to 100000, whose container 100001 has no entry. No
  // number repeats, so a check for cycles alone would not stop the descent; the depth itself has
  // to be limited.
  for (int i = 1; i <= 100000; ++i) chain[i] = XrefEntry{2, i + 1, 0};
  PdfDocument deep = WithObjects("%PDF-1.5\n", chain);
  EXPECT_EQ(deep.GetObject(1).kind, PdfKind::Null);
}

}  // namespace
