/*
 * Checks a file name comparison that reads runs of digits as numbers and the rest as text with
 * ASCII case folded. A table fixes the sign for pairs of names, asked in both directions, and a
 * sort then uses the matching less-than predicate on a small folder.
 */
#include "base/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


namespace {

struct OrderCase {
  const char* what;
  std::u16string a, b;
  int expected;  // the sign of CompareNatural(a, b)
};

int SignOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(NaturalOrderTest, ComparesDigitRunsByValueAndTheRestAsFoldedText) {
  // Zeros count just when all values tie: a01b2 against a1b1 is decided by 2 over 1, while a01b1
  // against a1b001 ties on values and falls to the first run, where 01 has more zeros. The
  // 30-digit runs exceed 64-bit integers.
  const OrderCase cases[] = {
      {"2 before 10", u"2.jpg", u"10.jpg", -1},
      {"digits inside CJK names", u"第2章.docx", u"第10章.docx", -1},
      {"digits after a CJK prefix", u"扫描3.jpg", u"扫描11.jpg", -1},
      {"a later run decides when the first is equal", u"a1b2", u"a1b10", -1},
      {"equal values: fewer leading zeros first", u"a1.jpg", u"a01.jpg", -1},
      {"leading zeros do not make a number larger", u"007.jpg", u"10.jpg", -1},
      {"the value decides before leading zeros", u"a01b2", u"a1b1", 1},
      {"the first run with different zeros decides", u"a01b1", u"a1b001", 1},
      {"runs longer than any integer", u"x123456789012345678901234567890", u"x123456789012345678901234567891", -1},
      {"a longer run of significant digits is larger", u"x99999999999999999999", u"x100000000000000000000", -1},
      {"ASCII case is folded", u"B2.png", u"a10.png", 1},
      {"case variants compare equal", u"Scan2.JPG", u"scan2.jpg", 0},
      {"non-ASCII letters are not folded", u"Ä", u"ä", -1},
      {"a prefix comes first", u"1.jpg", u"1.jpgx", -1},
      {"a digit against a letter compares as text", u"a1", u"aa", -1},
      {"a digit against CJK compares as text", u"1", u"一", -1},
      {"equal names", u"第1章", u"第1章", 0},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(SignOf(CompareNatural(c.a, c.b)), c.expected) << c.what;
    // Swapping the arguments must flip the sign, which a sort relies on.
    EXPECT_EQ(SignOf(CompareNatural(c.b, c.a)), -c.expected) << c.what << " (reversed)";
  }
}

TEST(NaturalOrderTest, SortsAFolderAsFileManagersShowIt) {
  std::vector<std::u16string> names = {u"扫描10.jpg", u"扫描1.jpg", u"扫描11.jpg", u"扫描3.jpg", u"扫描2.jpg"};
  // Plain text order would give 1, 10, 11, 2, 3.
  std::stable_sort(names.begin(), names.end(), NaturalLess);
  const std::vector<std::u16string> expected = {u"扫描1.jpg", u"扫描2.jpg", u"扫描3.jpg", u"扫描10.jpg",
                                                u"扫描11.jpg"};
  EXPECT_EQ(names, expected);
}

}  // namespace
