// Following and stopping a batch from the window, over the fake shell: the
// progress bar, the convert button as a cancel button, closing during a
// batch, and the result box's "打开输出文件夹".
#include <gtest/gtest.h>

#include <string>

#include "app/window_fake_shell.h"

namespace {

// The test plays the worker itself: it calls OnProgress and OnJobDone by hand and reads what the
// model told the shell. One Convert command both starts and cancels, depending on whether a batch
// is running.
TEST_F(WindowTest, TheBarAndTheButtonFollowABatchThroughACancel) {
  EXPECT_FALSE(shell.progressShown);
  List({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  model.Run(Command::Convert);
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_TRUE(shell.progressShown);
  // The bar starts at zero of the listed files, before any report has come in.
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
  // A third press, while the cancel is pending, must neither start a batch nor queue one.
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 1u);

  // Both start as true, so the checks below also fail if the box never appears and the callback
  // never runs.
  bool shownDuringBox = true;
  bool enabledDuringBox = true;
  // Runs while the result box is up, which catches the state in between: the bar is already gone,
  // but the button stays disabled until the box has closed.
  shell.onMessage = [&](const ShownMessage&) {
    shownDuringBox = shell.progressShown;
    enabledDuringBox = shell.convertEnabled;
  };
  // The first line of the text becomes the box's caption and the rest its body. No output place
  // was reported, so this goes to the plain message box.
  std::u16string done = u"已取消\n成功：1 个\n失败：0 个\n未处理：2 个";
  model.OnJobDone(&done);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0], (ShownMessage{u"成功：1 个\n失败：0 个\n未处理：2 个", u"已取消", MessageIcon::Information}));
  EXPECT_FALSE(shownDuringBox);
  EXPECT_FALSE(enabledDuringBox);
  EXPECT_FALSE(shell.progressShown);
  EXPECT_EQ(shell.convertText, u"一键转换为PDF(&C)");
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_FALSE(model.Busy());

  // A late progress report after the end changes nothing.
  model.OnProgress({3, 3, false});
  EXPECT_FALSE(shell.progressShown);
  // The next press starts a batch again.
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 2u);
  // The new batch has a cancel flag of its own; reusing the requested one would stop it at once.
  EXPECT_FALSE(shell.lastCancel->Requested());
}

TEST_F(WindowTest, MergingShowsTheBarBusy) {
  List({u"/x/a.jpg"});
  model.StartConversion();
  // All files are counted as done here, so only the third value tells the merge from a finished
  // batch.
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
  // Answering no leaves the batch untouched: no cancel is requested and the button can still be
  // used to cancel.
  EXPECT_FALSE(shell.lastCancel->Requested());
  EXPECT_TRUE(shell.convertEnabled);

  std::u16string done = u"转换完成\n全部转换成功，共 1 个文件。";
  model.OnJobDone(&done);
  EXPECT_EQ(shell.messages.size(), 1u);
  // The refused close is not remembered, so the end of the batch shows its result and leaves the
  // window open. The next close request then goes through without a question.
  EXPECT_EQ(shell.closed, 0);
  EXPECT_TRUE(model.HandleCloseRequest());
}

TEST_F(WindowTest, ClosingDuringABatchAnsweredYesCancelsAndClosesOnceTheWorkerStopped) {
  List({u"/x/a.jpg", u"/x/b.jpg"});
  model.StartConversion();
  shell.answerYes = true;
  // False means the window must stay for now. The close is put off until OnJobDone, which carries
  // it out.
  EXPECT_FALSE(model.HandleCloseRequest());  // not yet: the worker still runs
  EXPECT_TRUE(shell.lastCancel->Requested());
  EXPECT_EQ(shell.closed, 0);
  EXPECT_FALSE(model.HandleCloseRequest());  // asked once only
  EXPECT_EQ(shell.questions.size(), 1u);

  // A place is reported so that the missing result box below comes from the pending close and not
  // from having nothing to offer.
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
  // The folder comes first, then the file to select in it. A non-empty file is what makes the
  // result box offer to open the PDF.
  const OutputPlace merged{u"/x/", u"/x/转换结果_合并.pdf"};
  std::u16string done = u"合并完成\n已生成：\n/x/转换结果_合并.pdf";

  // `choice` is the button the fake result box answers with, and `opens` is whether the shell
  // manages to open what it is asked for. The counts are per batch; `opened` counts folders and
  // `filesOpened` PDFs, attempts that fail included.
  struct Case {
    const char* name;
    bool withPlace;
    ResultChoice choice;
    bool opens;
    std::size_t resultBoxes, plainBoxes, opened, filesOpened;
    std::u16string pathBox;  // empty: none
  } const cases[] = {
      {"folder opened on request", true, ResultChoice::OpenFolder, true, 1, 0, 1, 0, u""},
      {"PDF opened on request", true, ResultChoice::OpenPdf, true, 1, 0, 0, 1, u""},
      {"OK only closes", true, ResultChoice::Ok, true, 1, 0, 0, 0, u""},
      {"no place, no button", false, ResultChoice::OpenFolder, true, 0, 1, 0, 0, u""},
      {"nothing opens the folder", true, ResultChoice::OpenFolder, false, 1, 0, 1, 0,
       u"无法打开输出文件夹，它位于：\n/x/"},
      {"nothing opens the PDF", true, ResultChoice::OpenPdf, false, 1, 0, 0, 1,
       u"无法打开PDF文件，它位于：\n/x/转换结果_合并.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one shell and one model, so the records are emptied before each batch.
    shell.resultBoxes.clear();
    shell.pdfOffered.clear();
    shell.messages.clear();
    shell.opened.clear();
    shell.filesOpened.clear();
    shell.pathBoxes.clear();
    shell.choice = c.choice;
    shell.opens = c.opens;
    model.StartConversion();
    // The place must arrive before the job-done text, which uses it. The row without a place
    // follows rows that had one, so it also shows that a place does not carry over to the next
    // batch.
    if (c.withPlace) model.OnOutputPlace(merged);
    model.OnJobDone(&done);
    EXPECT_EQ(shell.resultBoxes.size(), c.resultBoxes);
    EXPECT_EQ(shell.messages.size(), c.plainBoxes);
    ASSERT_EQ(shell.opened.size(), c.opened);
    if (c.opened) {
      EXPECT_EQ(shell.opened[0], merged);
    }
    ASSERT_EQ(shell.filesOpened.size(), c.filesOpened);
    if (c.filesOpened) {
      EXPECT_EQ(shell.filesOpened[0], merged.selectedFile);
    }
    // A failed opening is answered with a box that spells out the path, so the user can still find
    // the output.
    if (c.pathBox.empty()) {
      EXPECT_TRUE(shell.pathBoxes.empty());
    } else {
      ASSERT_EQ(shell.pathBoxes.size(), 1u);
      EXPECT_EQ(shell.pathBoxes[0], (ShownMessage{c.pathBox, u"提示", MessageIcon::Information}));
    }
    if (c.resultBoxes) {
      EXPECT_EQ(shell.resultBoxes[0].caption, u"合并完成");
      EXPECT_EQ(shell.resultBoxes[0].text, u"已生成：\n/x/转换结果_合并.pdf");
      EXPECT_EQ(shell.resultBoxes[0].icon, MessageIcon::Information);
      EXPECT_EQ(shell.pdfOffered, std::vector<bool>{true});
    }
    EXPECT_FALSE(model.Busy());
  }

  // A batch that failed in part still offers its folder, under the warning icon.
  shell.resultBoxes.clear();
  shell.pdfOffered.clear();
  model.StartConversion();
  // An empty second value means there is no single file to point to, as with one PDF per input;
  // the folder is still offered.
  model.OnOutputPlace({u"/x/", u""});
  std::u16string partly = u"部分转换失败\n成功：1 个\n失败：1 个";
  model.OnJobDone(&partly);
  ASSERT_EQ(shell.resultBoxes.size(), 1u);
  EXPECT_EQ(shell.resultBoxes[0], (ShownMessage{u"成功：1 个\n失败：1 个", u"部分转换失败", MessageIcon::Warning}));
  EXPECT_EQ(shell.pdfOffered, std::vector<bool>{false}) << "per-file outputs: no PDF to open";
}

}  // namespace
