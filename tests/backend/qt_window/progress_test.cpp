// Following and stopping a batch in the real window: the progress bar as the
// worker reports, the convert button as the cancel button, closing during a
// batch, and the result box's "打开输出文件夹" button.
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include "qt_window_fixture.h"

namespace {

TEST_F(QtWindowTest, TheBarAndTheButtonFollowTheWorkerThroughACancel) {
  auto* bar = Control<QProgressBar>(ControlId::Progress);
  auto* button = Control<QPushButton>(ControlId::Convert);
  // 570 + 180 = 750 is the bar's right edge.
  EXPECT_EQ(bar->geometry(), QRect(570, 463, 180, 24));  // right of the button, up to the list's edge
  EXPECT_FALSE(bar->isVisible());

  std::unique_ptr<ConversionJob> held;
  // Must precede the click, or the window would start its real worker. From here the test plays
  // the worker by calling the model's callbacks itself.
  HoldWorker(held);
  SetList({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(button->text(), QStringLiteral("取消"));
  EXPECT_TRUE(button->isEnabled());

  // Two of three files done, not merging: the value follows the first number and the maximum the
  // second.
  Model().OnProgress({2, 3, false});
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(bar->maximum(), 3);
  // Equal minimum and maximum of 0 make QProgressBar show activity without a percentage, since
  // merging has no count to report.
  Model().OnProgress({3, 3, true});  // merging: Qt's busy bar
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0);

  // The same button, clicked while a batch runs, asks the job to cancel and starts nothing new. It
  // is then disabled until the worker ends, so a second click has no effect.
  Click(ControlId::Convert);
  EXPECT_TRUE(held->cancel->Requested());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("取消"));

  // The first line of the worker's result becomes the box's caption and the rest its text.
  std::u16string done = u"已取消\n已取消，未写出合并结果。";
  Model().OnJobDone(&done);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(button->text(), QStringLiteral("一键转换为PDF"));
  EXPECT_TRUE(button->isEnabled());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"已取消");
}

TEST_F(QtWindowTest, ClosingDuringABatchAnsweredYesClosesOnceTheWorkerStopped) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  Click(ControlId::Convert);
  // Set before close(), because the question is asked and answered inside that call.
  shell.answerYes = true;
  // The close is refused even after a yes: the window has to outlive the running worker, so the
  // yes only requests the cancel.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(held->cancel->Requested());

  std::u16string done = u"已取消\n成功：0 个\n失败：0 个\n未处理：1 个";
  // The end of the job carries out the pending close, and the result box is skipped because the
  // user is already leaving.
  Model().OnJobDone(&done);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(QtWindowTest, TheRealResultBoxOpensTheOutputFolderThroughTheShell) {
  shell.realBoxes = true;
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  const OutputPlace place{u"/x/", u"/x/转换结果_合并.pdf"};
  std::u16string done = u"合并完成\n已生成：\n/x/转换结果_合并.pdf";

  // Both rounds share one window, so each must end idle; otherwise the next click on Convert would
  // cancel instead of start.
  for (bool chooseOpen : {true, false}) {
    SCOPED_TRACE(chooseOpen);
    shell.opened.clear();
    Click(ControlId::Convert);
    // The place has to be known before the job ends, as the result box offers the folder button on
    // the strength of it.
    Model().OnOutputPlace(place);
    QString caption, text;
    QStringList buttons;
    // Queued before OnJobDone, which blocks in the box's own event loop; the timer fires inside
    // that loop while the captured locals still exist.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      caption = box->windowTitle();
      text = box->text();
      // All labels are collected before any click, because the click closes the box.
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      // With chooseOpen true the comparison matches the open button; with false it matches the
      // other one. Returning after the click keeps the loop off a box that is closing.
      for (QAbstractButton* b : box->buttons())
        if ((b->text() == QStringLiteral("打开输出文件夹")) == chooseOpen) {
          b->click();
          return;
        }
    });
    Model().OnJobDone(&done);
    EXPECT_EQ(caption, QStringLiteral("合并完成"));
    EXPECT_EQ(text, QStringLiteral("已生成：\n/x/转换结果_合并.pdf"));
    EXPECT_TRUE(buttons.contains(QStringLiteral("打开输出文件夹"))) << buttons.join(u',').toStdString();
    EXPECT_EQ(buttons.size(), 2);
    if (chooseOpen) {
      ASSERT_EQ(shell.opened.size(), 1u);
      // The shell records the place without opening anything, and it must be exactly the one
      // reported above.
      EXPECT_EQ(shell.opened[0], place);
    } else {
      EXPECT_TRUE(shell.opened.empty());
    }
    EXPECT_FALSE(Model().Busy());
  }
}

TEST_F(QtWindowTest, TheRealQuestionBeforeClosingAnswersYesAndNo) {
  shell.realBoxes = true;
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    QString text, caption;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      caption = box->windowTitle();
      // Picks the button by its role and not by its label, so the language of Qt's standard
      // buttons does not matter.
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Blocks until the queued timer has clicked, so text and caption are filled in by the time it
    // returns.
    EXPECT_EQ(window->AskYesNo(u"正在转换，是否取消并退出？", u"提示"), yes);
    EXPECT_EQ(text, QStringLiteral("正在转换，是否取消并退出？"));
    EXPECT_EQ(caption, QStringLiteral("提示"));
  }
}

}  // namespace
