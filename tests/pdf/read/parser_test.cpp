/*
 * Feeds short texts to the object parser and checks three results: success, the value built and
 * the position where the lexer stops. The position matters because a number may begin a reference,
 * so the parser reads ahead and must give those bytes back when no reference follows. The Parse
 * helper gathers the three results, and the tests go from single values through containers to the
 * nesting limit.
 */
#include "pdf/read/parser.h"

#include <gtest/gtest.h>

#include "pdf/read/limits.h"

namespace {

struct Parsed {
  bool ok;
  PdfObject object;
  std::uint64_t pos;
};

// Failure is an ordinary result here, left for the caller to judge, because many cases expect it.
Parsed Parse(std::string_view text) {
  PdfLexer lexer(text);
  Parsed p;
  p.ok = ParseObject(lexer, p.object);
  p.pos = lexer.pos;
  return p;
}

TEST(ParseObjectTest, NumbersAndReferences) {
  // In "12 0 obj" the parser looks past 12 for a generation and an R, finds none and returns to
  // position 2. In "1.5 -2.7 R" both numbers are truncated, giving 1 and -2. "3 0 RG" stops at 5,
  // leaving the G unread.
  struct Case {
    const char* input;
    PdfKind kind;
    double number;  // Number, or refNum for a Reference
    std::int32_t gen;
    std::uint64_t pos;
  } cases[] = {
      {"12 0 R", PdfKind::Reference, 12, 0, 6},
      {"12 0 obj", PdfKind::Number, 12, 0, 2},
      {"12 0", PdfKind::Number, 12, 0, 2},
      {"5 6 7", PdfKind::Number, 5, 0, 1},
      {"1.5 -2.7 R", PdfKind::Reference, 1, -2, 10},
      {"3 0 % c\n R", PdfKind::Reference, 3, 0, 10},
      {"3 0 RG", PdfKind::Reference, 3, 0, 5},
      {"-4", PdfKind::Number, -4, 0, 2},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.input);
    ASSERT_TRUE(p.ok) << c.input;
    EXPECT_EQ(p.object.kind, c.kind) << c.input;
    if (c.kind == PdfKind::Reference) {
      EXPECT_EQ(p.object.refNum, static_cast<std::int32_t>(c.number)) << c.input;
      EXPECT_EQ(p.object.refGen, c.gen) << c.input;
      EXPECT_EQ(p.object.number, 0) << "fields of other kinds stay at their defaults";
    } else {
      EXPECT_EQ(p.object.number, c.number) << c.input;
    }
    EXPECT_EQ(p.pos, c.pos) << c.input;
  }
}

TEST(ParseObjectTest, KeywordsMatchByTheirBytesAlone) {
  // No delimiter is needed after a keyword: "nullx" gives null and stops at 4, with the x left for
  // the next read.
  struct Case {
    const char* input;
    PdfKind kind;
    bool value;
    std::uint64_t pos;
  } cases[] = {
      {"true", PdfKind::Boolean, true, 4},   {"false", PdfKind::Boolean, false, 5},
      {"null", PdfKind::Null, false, 4},     {"nullx", PdfKind::Null, false, 4},
      {"truest", PdfKind::Boolean, true, 4},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.input);
    ASSERT_TRUE(p.ok) << c.input;
    EXPECT_EQ(p.object.kind, c.kind) << c.input;
    EXPECT_EQ(p.object.boolValue, c.value) << c.input;
    EXPECT_EQ(p.pos, c.pos) << c.input;
  }
  for (const char* bad : {"tru", "fals", "nul", "obj", "R", ">>", "]", ")", "{", ""}) {
    Parsed p = Parse(bad);
    EXPECT_FALSE(p.ok) << bad;
    // A failed parse of these inputs leaves the lexer where it began.
    EXPECT_EQ(p.pos, 0u) << bad;
  }
}

TEST(ParseObjectTest, Arrays) {
  // The first three tokens fold into one reference, so the array holds two items.
  Parsed p = Parse("[1 2 R 3]");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.object.items.size(), 2u);
  EXPECT_EQ(p.object.items[0].kind, PdfKind::Reference);
  EXPECT_EQ(p.object.items[0].refNum, 1);
  EXPECT_EQ(p.object.items[0].refGen, 2);
  EXPECT_EQ(p.object.items[1].number, 3);

  // Delimiters alone separate the five elements; no white space is needed.
  Parsed mixed = Parse("[/A(b)<43>[true]<</D null>>]");
  ASSERT_TRUE(mixed.ok);
  ASSERT_EQ(mixed.object.items.size(), 5u);
  EXPECT_EQ(mixed.object.items[3].items[0].kind, PdfKind::Boolean);
  // An entry whose value is null is still stored.
  EXPECT_EQ(mixed.object.items[4].entries[0].key, "D");

  EXPECT_FALSE(Parse("[1 2").ok) << "an unclosed array fails";
  EXPECT_FALSE(Parse("[1 obj]").ok) << "an element that does not parse fails the array";
  EXPECT_TRUE(Parse("[]").ok);
}

TEST(ParseObjectTest, Dictionaries) {
  Parsed dup = Parse("<< /A 1 /A 2 >>");
  ASSERT_TRUE(dup.ok);
  ASSERT_EQ(dup.object.entries.size(), 2u);
  EXPECT_EQ(dup.object.entries[1].key, "A");
  EXPECT_EQ(DictFind(dup.object, "A")->value.number, 1);

  // The first closing pair ends the empty inner dictionary and the second ends the outer one.
  // Position 36 is the full length of the input.
  Parsed tight = Parse("<</Type/Page/Kids[1 0 R]/Empty<<>>>>");
  ASSERT_TRUE(tight.ok);
  EXPECT_EQ(tight.object.entries.size(), 3u);
  EXPECT_EQ(tight.pos, 36u);

  // In order: a key without a value, a key without its slash, no closing, half a closing, and a
  // number as key.
  for (const char* bad : {"<< /A >>", "<< A 1 >>", "<< /A 1", "<< /A 1 >", "<< 1 2 >>"}) {
    EXPECT_FALSE(Parse(bad).ok) << bad;
  }
  // A bare word as a value (a flipped bit in "true") costs that value only;
  // the keywords that end an object still fail it, and a bare word alone is
  // no object.
  Parsed flipped = Parse("<< /I trUe /CS /DeviceRGB >>");
  ASSERT_TRUE(flipped.ok);
  // The word is kept as a String with its bytes unchanged, and parsing goes on with the next key.
  EXPECT_EQ(DictFind(flipped.object, "I")->value.kind, PdfKind::String);
  EXPECT_EQ(DictFind(flipped.object, "I")->value.text, "trUe");
  EXPECT_EQ(DictFind(flipped.object, "CS")->value.text, "DeviceRGB");
  Parsed word = Parse("[1 foo 2]");
  ASSERT_TRUE(word.ok);
  ASSERT_EQ(word.object.items.size(), 3u);
  EXPECT_EQ(word.object.items[1].text, "foo");
  for (const char* bad : {"<< /A 1 /B endobj", "<< /A stream >>", "[1 endobj", "foo"}) {
    EXPECT_FALSE(Parse(bad).ok) << bad;
  }
  // Called directly, ParseDictionary skips leading white space and comments itself.
  PdfLexer direct("  % c\n<< /K (v) >>");
  PdfObject d;
  ASSERT_TRUE(ParseDictionary(direct, d));
  EXPECT_EQ(d.kind, PdfKind::Dictionary);
  PdfLexer notDict("[1]");
  EXPECT_FALSE(ParseDictionary(notDict, d));
}

TEST(ParseObjectTest, NestingIsBounded) {
  // Puts all openings before all closings, so two levels of brackets give "[[]]".
  auto nested = [](int levels, char open, char close) {
    return std::string(static_cast<std::size_t>(levels), open) + std::string(static_cast<std::size_t>(levels), close);
  };
  // The limit is inclusive: exactly kMaxPdfNesting levels parse, and one more fails.
  EXPECT_TRUE(Parse(nested(kMaxPdfNesting, '[', ']')).ok);
  EXPECT_FALSE(Parse(nested(kMaxPdfNesting + 1, '[', ']')).ok);
  // Far deeper than any bound: fails without exhausting the stack.
  EXPECT_FALSE(Parse(std::string(1000000, '[')).ok);

  // Nests through values: two levels give "<</A <</A 1>>>>". The number in the middle does not
  // count as a level, since the deepest permitted dictionary may still hold it.
  auto dicts = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "<</A ";
    s += "1";
    for (int i = 0; i < levels; ++i) s += ">>";
    return s;
  };
  EXPECT_TRUE(Parse(dicts(kMaxPdfNesting)).ok);
  EXPECT_FALSE(Parse(dicts(kMaxPdfNesting + 1)).ok);
}

}  // namespace
