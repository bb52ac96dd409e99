// The window's side of passwords: the output's password asked before a
// protected batch starts, and a worker's question for a locked PDF shown in
// the dialog, answered back, or closed by a cancel.
#include <gtest/gtest.h>

#include <thread>

#include "window_fake_shell.h"

namespace {

class WindowPasswordTest : public WindowTest {
 protected:
  void StartBatch() {
    List({u"/in/a.pdf", u"/in/b.pdf"});
    shell.mergeChecked = true;
    model.Run(Command::Convert);
    ASSERT_TRUE(model.WorkerRunning());
  }
};

TEST_F(WindowPasswordTest, AProtectedBatchStartsOnlyWithItsPassword) {
  List({u"/in/a.jpg"});
  shell.encryptChecked = true;
  model.Run(Command::Convert);  // the password dialog is cancelled
  EXPECT_EQ(shell.outputPasswordAsked, 1);
  EXPECT_TRUE(shell.workers.empty());
  EXPECT_FALSE(model.Busy());

  shell.outputPassword = u"输出 pw";
  model.Run(Command::Convert);
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_EQ(shell.workers[0].outputPassword, u"输出 pw");

  // Unticked: nobody is asked, the output is not protected.
  model.OnJobDone(nullptr);
  shell.encryptChecked = false;
  model.Run(Command::Convert);
  EXPECT_EQ(shell.outputPasswordAsked, 2);
  ASSERT_EQ(shell.workers.size(), 2u);
  EXPECT_TRUE(shell.workers[1].outputPassword.empty());
}

// The worker waits on its own thread while the dialog shows; the answer
// reaches it as given.
TEST_F(WindowPasswordTest, TheDialogsAnswerReachesTheWaitingWorker) {
  StartBatch();
  auto exchange = std::make_shared<PasswordExchange>(PasswordRequest{u"合同.pdf", u"/in/合同.pdf", true});
  PasswordAnswer got;
  std::thread worker([&] { got = exchange->Wait(); });
  model.OnPasswordRequest(exchange);
  ASSERT_TRUE(shell.passwordDialogOpen);
  ASSERT_EQ(shell.passwordDialogs.size(), 1u);
  EXPECT_EQ(shell.passwordDialogs[0].fileName, u"合同.pdf");
  EXPECT_TRUE(shell.passwordDialogs[0].wrongBefore);
  EXPECT_TRUE(model.PasswordDialogShown());
  PasswordAnswer typed;
  typed.given = true;
  typed.password = SecretText(std::u16string(u"pw"));
  typed.forOtherFiles = true;
  model.OnPasswordAnswer(std::move(typed));
  worker.join();
  EXPECT_TRUE(got.given);
  EXPECT_EQ(got.password.view(), u"pw");
  EXPECT_TRUE(got.forOtherFiles);
  EXPECT_FALSE(model.PasswordDialogShown());
}

// A cancel closes the dialog and lets the worker go on without a password;
// no question is shown after it.
TEST_F(WindowPasswordTest, ACancelClosesTheDialog) {
  StartBatch();
  auto exchange = std::make_shared<PasswordExchange>(PasswordRequest{u"a.pdf", u"/in/a.pdf", false});
  PasswordAnswer got;
  got.given = true;
  std::thread worker([&] { got = exchange->Wait(); });
  model.OnPasswordRequest(exchange);
  ASSERT_TRUE(shell.passwordDialogOpen);
  model.Run(Command::Convert);  // the convert button cancels
  worker.join();
  EXPECT_FALSE(got.given);
  EXPECT_EQ(shell.passwordDialogsClosed, 1);
  EXPECT_FALSE(shell.passwordDialogOpen);

  auto late = std::make_shared<PasswordExchange>(PasswordRequest{u"b.pdf", u"/in/b.pdf", false});
  model.OnPasswordRequest(late);
  EXPECT_FALSE(late->Wait().given);
  EXPECT_EQ(shell.passwordDialogs.size(), 1u);
}

// Closing the window during the question: agreed to, it cancels the same way.
TEST_F(WindowPasswordTest, ClosingTheWindowClosesTheDialog) {
  StartBatch();
  auto exchange = std::make_shared<PasswordExchange>(PasswordRequest{u"a.pdf", u"/in/a.pdf", false});
  model.OnPasswordRequest(exchange);
  shell.answerYes = true;
  EXPECT_FALSE(model.HandleCloseRequest());
  EXPECT_FALSE(exchange->Wait().given);
  EXPECT_EQ(shell.passwordDialogsClosed, 1);
}

}  // namespace
