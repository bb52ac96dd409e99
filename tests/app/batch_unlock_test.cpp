// The batch's side of locked PDFs: given passwords first, then at most three
// questions per file, the answer kept for the other files when asked to be.
#include "app/batch_unlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A locked file that opens with `right` only, counting the tries.
struct LockedFile {
  std::u16string right;
  std::vector<std::u16string> tried;
  MergeSettings::TryPassword Try() {
    return [this](std::u16string_view password) {
      tried.emplace_back(password);
      return password == right;
    };
  }
};

// Answers the questions from a script: each entry typed (empty: 跳过), the
// check box ticked or not; records the requests.
struct ScriptedUser {
  struct Reply {
    const char16_t* typed;
    bool forOthers;
  };
  std::vector<Reply> replies;
  std::vector<PasswordRequest> asked;
  PasswordQuestion Question() {
    return [this](const PasswordRequest& request) {
      asked.push_back(request);
      PasswordAnswer answer;
      if (asked.size() > replies.size() || !*replies[asked.size() - 1].typed) return answer;
      answer.given = true;
      answer.password = SecretText(std::u16string(replies[asked.size() - 1].typed));
      answer.forOtherFiles = replies[asked.size() - 1].forOthers;
      return answer;
    };
  }
};

std::vector<SecretText> Given(std::initializer_list<const char16_t*> passwords) {
  std::vector<SecretText> list;
  for (const char16_t* p : passwords) list.emplace_back(std::u16string(p));
  return list;
}

TEST(BatchUnlock, GivenPasswordsAreTriedInOrderBeforeAnyQuestion) {
  ScriptedUser user;
  BatchUnlock unlock(Given({u"a", u"b", u"c"}), user.Question(), nullptr);
  LockedFile file{u"b", {}};
  EXPECT_EQ(unlock.Unlock(u"/x/one.pdf", file.Try()), OpenFailure::None);
  EXPECT_EQ(file.tried, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_TRUE(user.asked.empty());
  // None fits and nobody is asked: the file needs a password.
  BatchUnlock silent(Given({u"a"}), nullptr, nullptr);
  LockedFile other{u"z", {}};
  EXPECT_EQ(silent.Unlock(u"/x/two.pdf", other.Try()), OpenFailure::NeedsPassword);
}

TEST(BatchUnlock, ThreeQuestionsAtMostEachAfterAWrongOneSaysSo) {
  struct Case {
    const char* name;
    std::vector<ScriptedUser::Reply> replies;
    OpenFailure result;
    std::size_t questions;
  };
  const Case cases[] = {
      {"right at once", {{u"pw", false}}, OpenFailure::None, 1},
      {"right the third time", {{u"x", false}, {u"y", false}, {u"pw", false}}, OpenFailure::None, 3},
      {"three wrong", {{u"x", false}, {u"y", false}, {u"z", false}, {u"pw", false}}, OpenFailure::WrongPassword, 3},
      {"skipped at once", {{u"", false}}, OpenFailure::NeedsPassword, 1},
      {"skipped after a wrong one", {{u"x", false}, {u"", false}}, OpenFailure::WrongPassword, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUser user{c.replies, {}};
    BatchUnlock unlock({}, user.Question(), nullptr);
    LockedFile file{u"pw", {}};
    EXPECT_EQ(unlock.Unlock(u"/x/合同.pdf", file.Try()), c.result);
    ASSERT_EQ(user.asked.size(), c.questions);
    for (std::size_t i = 0; i < user.asked.size(); ++i) {
      EXPECT_EQ(user.asked[i].fileName, u"合同.pdf");
      EXPECT_EQ(user.asked[i].wrongBefore, i > 0);
    }
  }
}

// "其余文件也用此密码": the answer opens the next file without a question;
// without the tick the next file is asked again.
TEST(BatchUnlock, ATickedAnswerIsTriedFirstOnTheNextFiles) {
  for (bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    ScriptedUser user{{{u"pw", ticked}, {u"pw", false}}, {}};
    BatchUnlock unlock({}, user.Question(), nullptr);
    LockedFile first{u"pw", {}};
    LockedFile second{u"pw", {}};
    EXPECT_EQ(unlock.Unlock(u"a.pdf", first.Try()), OpenFailure::None);
    EXPECT_EQ(unlock.Unlock(u"b.pdf", second.Try()), OpenFailure::None);
    EXPECT_EQ(user.asked.size(), ticked ? 1u : 2u);
  }
}

TEST(BatchUnlock, NoQuestionOnceTheBatchIsCancelled) {
  ScriptedUser user{{{u"pw", false}}, {}};
  BatchCancel cancel;
  cancel.Request();
  BatchUnlock unlock({}, user.Question(), &cancel);
  LockedFile file{u"pw", {}};
  EXPECT_EQ(unlock.Unlock(u"a.pdf", file.Try()), OpenFailure::NeedsPassword);
  EXPECT_TRUE(user.asked.empty());
}

}  // namespace
