// The wording of outcomes: the list of diagnostic lines a result box shows.
// (Every outcome's caption and body are checked through whole batches in
// batch_worker_test.cpp and merge_phase_test.cpp.)
#include "app/batch_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_fakes.h"

namespace {

TEST(ListFirstLines, Table) {
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty list", {}, u""},
      {"breaks stripped, empty lines dropped", {u"a\r\n", u"\n", u"\r\n\r\n", u"b", u"c\n\n"}, u"a\nb\nc\n"},
      {"exactly twelve: no count line", NumberedLines(12), FirstNumbered(12)},
      {"thirteen", NumberedLines(13), FirstNumbered(12) + u"…（共 13 条）\n"},
      {"twenty", NumberedLines(20), FirstNumbered(12) + u"…（共 20 条）\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFirstLines(c.lines), c.expected) << c.what;

  // Only the first twelve are looked at, even when some of them are empty.
  std::vector<std::u16string> lines(12, u"\n");
  lines.push_back(u"late");
  EXPECT_EQ(ListFirstLines(lines), u"…（共 13 条）\n");
}


}  // namespace
