// Following and stopping a batch from the window, over the fake shell: the
// progress bar, the convert button as a cancel button, closing during a
// batch, and the result box's "打开输出文件夹".
#include <gtest/gtest.h>

#include <string>

#include "app/window_fake_shell.h"

namespace {

TEST_F(WindowTest, TheBarAndTheButtonFollowABatchThroughACancel) {
  EXPECT_FALSE(shell.progressShown);
  List({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  model.Run(Command::Convert);
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_TRUE(shell.progressShown);
  EXPECT_EQ(shell.progress, (BatchProgress{0, 3, false}));
  EXPECT_EQ(shell.convertText, u"取消");
  EXPECT_TRUE(shell.convertEnabled);

  model.OnProgress({1, 3, false});
  EXPECT_EQ(shell.progress, (BatchProgress{1, 3, false}));
  ASSERT_NE(shell.lastCancel, nullptr);
  EXPECT_FALSE(shell.lastCancel->Requested());

  model.Run(Command::Convert);  // the button now cancels
  EXPECT_TRUE(shell.lastCancel->Requested());
  EXPECT_TRUE(model.CancelRequested());
  EXPECT_FALSE(shell.convertEnabled);
  EXPECT_EQ(shell.status, u"正在取消…");  // at once, before the worker has stopped
  EXPECT_EQ(shell.workers.size(), 1u);  // no second batch
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 1u);

  bool shownDuringBox = true;
  bool enabledDuringBox = true;
  shell.onMessage = [&](const ShownMessage&) {
    shownDuringBox = shell.progressShown;
    enabledDuringBox = shell.convertEnabled;
  };
  std::u16string done = u"已取消\n成功：1 个\n失败：0 个\n未处理：2 个";
  model.OnJobDone(&done);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0], (ShownMessage{u"成功：1 个\n失败：0 个\n未处理：2 个", u"已取消", MessageIcon::Information}));
  EXPECT_FALSE(shownDuringBox);
  EXPECT_FALSE(enabledDuringBox);
  EXPECT_FALSE(shell.progressShown);
  EXPECT_EQ(shell.convertText, u"一键转换为PDF");
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_FALSE(model.Busy());

  // A late progress report after the end changes nothing.
  model.OnProgress({3, 3, false});
  EXPECT_FALSE(shell.progressShown);
  // The next press starts a batch again.
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 2u);
  EXPECT_FALSE(shell.lastCancel->Requested());
}

TEST_F(WindowTest, MergingShowsTheBarBusy) {
  List({u"/x/a.jpg"});
  model.StartConversion();
  model.OnProgress({1, 1, true});
  EXPECT_TRUE(shell.progressShown);
  EXPECT_TRUE(shell.progress.merging);
}

TEST_F(WindowTest, ClosingDuringABatchAnsweredNoKeepsItGoing) {
  List({u"/x/a.jpg"});
  model.StartConversion();
  shell.answerYes = false;
  EXPECT_FALSE(model.HandleCloseRequest());
  ASSERT_EQ(shell.questions.size(), 1u);
  EXPECT_EQ(shell.questions[0].text, u"正在转换，是否取消并退出？");
  EXPECT_EQ(shell.questions[0].caption, u"提示");
  EXPECT_FALSE(shell.lastCancel->Requested());
  EXPECT_TRUE(shell.convertEnabled);

  std::u16string done = u"转换完成\n全部转换成功，共 1 个文件。";
  model.OnJobDone(&done);
  EXPECT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.closed, 0);
  EXPECT_TRUE(model.HandleCloseRequest());
}

TEST_F(WindowTest, ClosingDuringABatchAnsweredYesCancelsAndClosesOnceTheWorkerStopped) {
  List({u"/x/a.jpg", u"/x/b.jpg"});
  model.StartConversion();
  shell.answerYes = true;
  EXPECT_FALSE(model.HandleCloseRequest());  // not yet: the worker still runs
  EXPECT_TRUE(shell.lastCancel->Requested());
  EXPECT_EQ(shell.closed, 0);
  EXPECT_FALSE(model.HandleCloseRequest());  // asked once only
  EXPECT_EQ(shell.questions.size(), 1u);

  model.OnOutputPlace({u"/x/", u""});
  std::u16string done = u"已取消\n成功：1 个\n失败：0 个\n未处理：1 个";
  model.OnJobDone(&done);
  EXPECT_TRUE(shell.messages.empty());  // no result box on the way out
  EXPECT_TRUE(shell.resultBoxes.empty());
  EXPECT_EQ(shell.finished, 1);
  EXPECT_EQ(shell.closed, 1);
  EXPECT_FALSE(model.Busy());
  EXPECT_TRUE(model.HandleCloseRequest());
}

TEST_F(WindowTest, TheResultBoxOffersToOpenTheOutputPlace) {
  List({u"/x/a.jpg"});
  const OutputPlace merged{u"/x/", u"/x/转换结果_合并.pdf"};
  std::u16string done = u"合并完成\n已生成：\n/x/转换结果_合并.pdf";

  struct Case {
    const char* name;
    bool withPlace;
    bool chooseOpen;
    std::size_t resultBoxes, plainBoxes, opened;
  } const cases[] = {
      {"opened on request", true, true, 1, 0, 1},
      {"OK only closes", true, false, 1, 0, 0},
      {"no place, no button", false, true, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.resultBoxes.clear();
    shell.messages.clear();
    shell.opened.clear();
    shell.chooseOpenFolder = c.chooseOpen;
    model.StartConversion();
    if (c.withPlace) model.OnOutputPlace(merged);
    model.OnJobDone(&done);
    EXPECT_EQ(shell.resultBoxes.size(), c.resultBoxes);
    EXPECT_EQ(shell.messages.size(), c.plainBoxes);
    ASSERT_EQ(shell.opened.size(), c.opened);
    if (c.opened) {
      EXPECT_EQ(shell.opened[0], merged);
    }
    if (c.resultBoxes) {
      EXPECT_EQ(shell.resultBoxes[0].caption, u"合并完成");
      EXPECT_EQ(shell.resultBoxes[0].text, u"已生成：\n/x/转换结果_合并.pdf");
      EXPECT_EQ(shell.resultBoxes[0].icon, MessageIcon::Information);
    }
  }

  // A batch that failed in part still offers its folder, under the warning icon.
  shell.resultBoxes.clear();
  model.StartConversion();
  model.OnOutputPlace({u"/x/", u""});
  std::u16string partly = u"部分转换失败\n成功：1 个\n失败：1 个";
  model.OnJobDone(&partly);
  ASSERT_EQ(shell.resultBoxes.size(), 1u);
  EXPECT_EQ(shell.resultBoxes[0], (ShownMessage{u"成功：1 个\n失败：1 个", u"部分转换失败", MessageIcon::Warning}));
}

}  // namespace
