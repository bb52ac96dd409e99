/*
 * Pins down the exact output of the printf-style formatter through three entries: FormatText,
 * FormatCapped with a cap chosen by the caller, and FormatArgs, which takes an untyped argument
 * span. All expectations are literal strings or sizes, so padding, cutting and mismatch handling
 * are fixed to the character.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(FormatText, Conversions) {
  std::u16string name = u"报告";
  EXPECT_EQ(FormatText(u"%s(%d)%s", name, 2, std::u16string(u".pdf")), u"报告(2).pdf");
  EXPECT_EQ(FormatText(u"%04d.pdf", 7), u"0007.pdf");
  EXPECT_EQ(FormatText(u"%04d", 12345), u"12345") << "width is a minimum";
  // The sign counts towards the width of four, and the zeros go between it and the digit.
  EXPECT_EQ(FormatText(u"%04d", -5), u"-005");
  EXPECT_EQ(FormatText(u"%d %d", std::numeric_limits<std::int32_t>::min(), 0), u"-2147483648 0");
  EXPECT_EQ(FormatText(u"%lu", std::uint32_t{4294967295u}), u"4294967295");
  EXPECT_EQ(FormatText(u"%llu", std::numeric_limits<std::uint64_t>::max()), u"18446744073709551615");
  EXPECT_EQ(FormatText(u"%lld", std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
  EXPECT_EQ(FormatText(u"%010lld", std::int64_t{1234}), u"0000001234");
  EXPECT_EQ(FormatText(u"100%% 完成"), u"100% 完成");
  EXPECT_EQ(FormatText(u"%s", u"literal"), u"literal");
}

TEST(FormatText, CutsAtCap) {
  std::u16string longArg(2000, u'x');
  std::u16string out = FormatText(u"[%s]", longArg);
  // Uncut, the text would be 2002 units long; the cut drops the closing bracket too.
  ASSERT_EQ(out.size(), 1023u);
  EXPECT_EQ(out.front(), u'[');
  EXPECT_EQ(out.back(), u'x');
  EXPECT_EQ(FormatCapped(5, u"%d", 1234567), u"12345");
  EXPECT_EQ(FormatCapped(2047, u"%s\n", std::u16string(3000, u'y')).size(), 2047u);
}

TEST(FormatText, RuntimeMismatchIsWrittenLiterally) {
  // Only reachable through the untyped entry; the typed one refuses to build.
  FormatArg text;
  text.text = u"t";
  // %d does not use up the text argument it cannot print, so the following %s still receives it.
  EXPECT_EQ(FormatArgs(100, u"%d|%s|%q", std::span<const FormatArg>(&text, 1)), u"%d|t|%q");
}

}  // namespace
