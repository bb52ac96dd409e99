/*
 * Runs each PdfLexer reader over short inputs and checks both the value and the cursor it leaves.
 * The cursor matters as much as the value, because the next token is read from there, after a
 * failure too. Inputs containing a NUL byte are written as string_view literals, since a plain C
 * string would end at that byte.
 */
#include "pdf/read/lexer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace std::string_view_literals;

struct NumberCase {
  const char* name;
  std::string_view input;
  bool ok;
  // Not compared when ok is false.
  double value;
  std::uint64_t pos;  // cursor after the call
};

TEST(PdfLexerTest, ReadNumberTable) {
  const NumberCase cases[] = {
      {"integer", "42", true, 42, 2},
      {"negative point", "-.5", true, -0.5, 3},
      {"plus point", "+.5", true, 0.5, 3},
      {"double sign fails", "--5", false, 0, 0},
      {"lone sign fails", "+ 5", false, 0, 0},
      {"trailing point", "5.", true, 5, 2},
      {"two points take the leading number", "1.2.3", true, 1.2, 5},
      {"a point alone is zero", ".", true, 0, 1},
      {"minus point is zero", "-.", true, 0, 2},
      {"no exponent", "1e5", true, 1, 1},
      {"comment and line end before", "% comment\n42", true, 42, 12},
      {"every white-space byte before", " \t\r\n\f\0-7"sv, true, -7, 8},
      {"letters fail", "abc", false, 0, 0},
      {"failure leaves the cursor after the skip", "  x", false, 0, 2},
      {"end of data fails", "   ", false, 0, 3},
      {"high bytes are not digits", "\xB5", false, 0, 0},
  };
  // The cursor is checked for failures as well. White space skipped before a failed number stays
  // skipped, so "  x" ends at 2, but a sign is given back, so "--5" ends at 0. In "1.2.3" the
  // value stops at the second point while the cursor passes the whole run.
  for (const NumberCase& c : cases) {
    PdfLexer lexer(c.input);
    double v = -99;
    EXPECT_EQ(lexer.ReadNumber(v), c.ok) << c.name;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.name;
    }
    EXPECT_EQ(lexer.pos, c.pos) << c.name;
  }
}

TEST(PdfLexerTest, NumbersBeyondDoubleRange) {
  // 10 to the power 400 is above the largest double, about 1.8e308, and 1e-401 is below the
  // smallest. Neither is an error: the first becomes infinity and the second zero, so code that
  // turns a number into an integer must cope with infinity.
  std::string huge = "1" + std::string(400, '0');
  std::string tiny = "0." + std::string(400, '0') + "1";
  double v = 0;
  PdfLexer a(huge);
  ASSERT_TRUE(a.ReadNumber(v));
  EXPECT_TRUE(std::isinf(v));
  EXPECT_EQ(a.pos, huge.size());
  PdfLexer b(tiny);
  ASSERT_TRUE(b.ReadNumber(v));
  EXPECT_EQ(v, 0);
}

TEST(PdfLexerTest, NamesAreRawUpToADelimiter) {
  // The slash is consumed but not returned, and "#20" is kept as three characters, not decoded to
  // a space. A slash with nothing after it is a valid empty name.
  struct Case {
    std::string_view input;
    const char* name;
    std::uint64_t pos;
  } cases[] = {
      {"/Name#20X", "Name#20X", 9},
      {"/A/B", "A", 2},
      {"/ ", "", 1},
      {"/A(", "A", 2},
      {"/\xC3\xA9t\xE9", "\xC3\xA9t\xE9", 5},
      {"  %c\r/Key]", "Key", 9},
  };
  for (const Case& c : cases) {
    PdfLexer lexer(c.input);
    std::string name;
    ASSERT_TRUE(lexer.ReadName(name)) << c.input;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(lexer.pos, c.pos) << c.input;
  }
  // The first read must stop in front of the second slash, or the second read would find no name.
  PdfLexer two("/A/B");
  std::string a, b;
  ASSERT_TRUE(two.ReadName(a));
  ASSERT_TRUE(two.ReadName(b));
  EXPECT_EQ(a + "," + b, "A,B");
  // A failed read still passes the leading white space, as ReadNumber does.
  PdfLexer notName("  Name");
  std::string n;
  EXPECT_FALSE(notName.ReadName(n));
  EXPECT_EQ(notName.pos, 2u);
}

TEST(PdfLexerTest, LiteralStringTable) {
  // The cursor ends behind the closing parenthesis, or at the end of data when there is none. An
  // octal escape keeps its low byte: \400 is 256 and gives 0. It takes three digits at most, so
  // \1011 is "A" followed by "1".
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view text;
    std::uint64_t pos;
  } cases[] = {
      {"balanced parentheses", "(a(b)c)x", "a(b)c", 7},
      {"escaped parenthesis", "(a\\)b)", "a)b", 6},
      {"unterminated succeeds", "(abc", "abc", 4},
      {"octal", "(\\101\\7\\400)", "A\x07\x00"sv, 12},
      {"octal stops at three digits", "(\\1011)", "A1", 7},
      {"named escapes", "(\\n\\r\\t\\b\\f)", "\n\r\t\b\f", 12},
      {"unknown escape drops the backslash", "(\\x\\\\)", "x\\", 6},
      {"line continuation LF", "(a\\\nb)", "ab", 6},
      {"line continuation CR LF", "(a\\\r\nb)", "ab", 7},
      {"line continuation lone CR", "(a\\\rb)", "ab", 6},
      {"raw line ends are kept", "(a\r\nb)", "a\r\nb", 6},
      {"percent is ordinary", "(50% off)", "50% off", 9},
      {"backslash at the very end", "(ab\\", "ab", 4},
  };
  for (const Case& c : cases) {
    PdfLexer lexer(c.input);
    // Starts filled to show that the reader replaces the old contents and does not append to them.
    std::string text = "junk";
    ASSERT_TRUE(lexer.ReadLiteralString(text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(lexer.pos, c.pos) << c.name;
  }
  PdfLexer notString("<41>");
  std::string t;
  EXPECT_FALSE(notString.ReadLiteralString(t));
}

TEST(PdfLexerTest, HexStringTable) {
  // Digits pair up from the left and a missing last one counts as 0, so "4A4" becomes 4A 40. Any
  // other byte is a zero digit: "4G" gives 40, and "%" starts no comment here.
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view text;
    std::uint64_t pos;
  } cases[] = {
      {"odd digit gets a low zero", "<4A4>", "\x4A\x40", 5},
      {"non-digits count as zero", "<4G>", "\x40", 4},
      {"white space ignored", "< 4 1 >", "A", 7},
      {"three digits", "<ABC>", "\xAB\xC0", 5},
      {"lower case", "<6a6B>", "jk", 6},
      {"missing closing bracket", "<414", "A\x40", 4},
      {"empty", "<>", "", 2},
      {"percent and high bytes are zero digits", "<%\xFF>", "\x00"sv, 4},
  };
  for (const Case& c : cases) {
    PdfLexer lexer(c.input);
    std::string text;
    ASSERT_TRUE(lexer.ReadHexString(text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(lexer.pos, c.pos) << c.name;
  }
  PdfLexer dict("<<>>");
  std::string t;
  EXPECT_FALSE(dict.ReadHexString(t)) << "'<<' opens a dictionary";
}

TEST(PdfLexerTest, CommentsRunToTheLineEnd) {
  // A lone CR ends a comment just as LF does, and the last comment may run to the end of data.
  PdfLexer lexer("% one\r% two\n  %three");
  lexer.SkipWhitespace();
  EXPECT_TRUE(lexer.AtEnd());
  // Two spaces, "%x", LF, NUL and tab make 7 bytes, which puts the cursor on the 5. NUL counts as
  // white space.
  PdfLexer stop("  %x\n\0\t5"sv);
  stop.SkipWhitespace();
  EXPECT_EQ(stop.pos, 7u);
}

}  // namespace
