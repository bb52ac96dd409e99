// The merge-name rule, the same on every platform, and the window refusing a
// bad name before any batch starts.
#include "app/merge_name.h"

#include <gtest/gtest.h>

#include <string>

#include "window_fake_shell.h"

namespace {

// The name is an owning string with its own length, so that a case can carry a NUL in the middle.
struct NameCase {
  const char* what;
  std::u16string name;
  MergeNameCheck expected;
};

// Some names break two rules, and the cases fix which one is reported: three spaces count as
// empty, not as a trailing space. Length is measured in UTF-16 units, so 150 Chinese characters
// still fit. A device name is matched without regard to case and also when an extension follows,
// as in com9.pdf, while CONTRACT merely starts like one and passes.
TEST(MergeNameTest, EveryRuleOnEveryPlatform) {
  const NameCase cases[] = {
      {"a plain Chinese name", u"季度 报告", MergeNameCheck::Ok},
      {"leading spaces are kept", u"  年度报告", MergeNameCheck::Ok},
      {"a dot inside", u"v1.2 说明", MergeNameCheck::Ok},
      {"exactly 150 units", std::u16string(150, u'名'), MergeNameCheck::Ok},
      {"a reserved word as part of a name", u"CONTRACT", MergeNameCheck::Ok},
      {"COM0 is not a device", u"COM0", MergeNameCheck::Ok},
      {"empty", u"", MergeNameCheck::Empty},
      {"only spaces", u"   ", MergeNameCheck::Empty},
      {"151 units", std::u16string(151, u'a'), MergeNameCheck::TooLong},
      {"a slash, which would leave the folder", u"a/b", MergeNameCheck::ForbiddenCharacter},
      {"a parent folder", u"../up", MergeNameCheck::ForbiddenCharacter},
      {"a backslash", u"a\\b", MergeNameCheck::ForbiddenCharacter},
      {"a colon", u"c:x", MergeNameCheck::ForbiddenCharacter},
      {"a star", u"a*", MergeNameCheck::ForbiddenCharacter},
      {"a question mark", u"what?", MergeNameCheck::ForbiddenCharacter},
      {"a double quote", u"\"q\"", MergeNameCheck::ForbiddenCharacter},
      {"angle brackets", u"<a>", MergeNameCheck::ForbiddenCharacter},
      {"a bar", u"a|b", MergeNameCheck::ForbiddenCharacter},
      {"a tab", u"a\tb", MergeNameCheck::ControlCharacter},
      {"a line feed", u"a\nb", MergeNameCheck::ControlCharacter},
      {"a NUL", std::u16string(u"a\0b", 3), MergeNameCheck::ControlCharacter},
      {"DEL", u"a\x7F", MergeNameCheck::ControlCharacter},
      {"a trailing dot", u"报告.", MergeNameCheck::TrailingDotOrSpace},
      {"a trailing space", u"报告 ", MergeNameCheck::TrailingDotOrSpace},
      {"CON", u"CON", MergeNameCheck::ReservedName},
      {"con in lower case", u"con", MergeNameCheck::ReservedName},
      {"NUL with an extension", u"nul.txt", MergeNameCheck::ReservedName},
      {"PRN", u"Prn", MergeNameCheck::ReservedName},
      {"AUX", u"AUX.报告", MergeNameCheck::ReservedName},
      {"COM1", u"COM1", MergeNameCheck::ReservedName},
      {"COM9 with an extension", u"com9.pdf", MergeNameCheck::ReservedName},
      {"LPT1", u"LPT1", MergeNameCheck::ReservedName},
      {"LPT9", u"lpt9", MergeNameCheck::ReservedName},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CheckMergeName(c.name), c.expected) << c.what;
    // The text must be empty for Ok and for nothing else, so a refused name always has something
    // to tell the user.
    EXPECT_EQ(MergeNameProblemText(CheckMergeName(c.name)).empty(), c.expected == MergeNameCheck::Ok) << c.what;
  }
}

TEST_F(WindowTest, ABadMergeNameIsRefusedBeforeTheBatchStarts) {
  List({u"/x/a.jpg"});
  shell.mergeChecked = true;
  shell.mergeName = u"a/b";
  model.Run(Command::Convert);
  // No worker was created and the model is not busy, so the refusal came before any state of a
  // running batch was set up.
  EXPECT_TRUE(shell.workers.empty());
  EXPECT_FALSE(model.Busy());
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0],
            (ShownMessage{u"合并文件名不能包含下列字符：\\ / : * ? \" < > |", u"提示", MessageIcon::Warning}));

  // Without merging the name is not used, so it stops nothing.
  shell.mergeChecked = false;
  // The bad name is still in the box; only the check mark has changed, and the one worker shows
  // that this time the batch started.
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 1u);
}

}  // namespace
