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
  // Right of the button, up to the list's edge.
  EXPECT_GT(bar->geometry().left(), button->geometry().right());
  EXPECT_EQ(bar->geometry().right(), List()->geometry().right());
  EXPECT_FALSE(bar->isVisible());

  std::unique_ptr<ConversionJob> held;
  // With the job held, nothing reports by itself, and the test plays the worker through the
  // model's On... calls.
  HoldWorker(held);
  SetList({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  Click(ControlId::Convert);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->minimum(), 0);
  // The range is the number of input files, here three, and is set before the first report
  // arrives.
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(button->text(), QStringLiteral("取消"));
  EXPECT_TRUE(button->isEnabled());

  // Two of three files done and no merge yet, so the bar shows 2 of 3. With the last field true
  // the range becomes 0 to 0 instead, whatever the counts say.
  Model().OnProgress({2, 3, false});
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(bar->maximum(), 3);
  Model().OnProgress({3, 3, true});  // merging: Qt's busy bar
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0);

  // During a batch the same button asks for a cancel. The batch is not over yet: the button stays
  // disabled until the worker reports its end, so a second request cannot be made.
  Click(ControlId::Convert);
  EXPECT_TRUE(held->cancel->Requested());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->text(), QStringLiteral("取消"));

  // The first line of the report becomes the box's caption and the rest its text.
  std::u16string done = u"已取消\n已取消，未写出合并结果。";
  Model().OnJobDone(&done);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(button->text(), QStringLiteral("一键转换为PDF(&C)"));
  EXPECT_TRUE(button->isEnabled());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"已取消");
}

TEST_F(QtWindowTest, ClosingDuringABatchAnsweredYesClosesOnceTheWorkerStopped) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  Click(ControlId::Convert);
  // The test shell gives this answer to the question that closing during a batch brings up.
  shell.answerYes = true;
  // Even after a yes this close is refused, because the worker is still running. The window stays
  // until the job is reported done.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(held->cancel->Requested());

  std::u16string done = u"已取消\n成功：0 个\n失败：0 个\n未处理：1 个";
  Model().OnJobDone(&done);
  // The report now closes the window by itself, and the result is not shown in a box.
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes.empty());
}

// The real boxes: the result box's buttons, the opener they reach, and the
// box that names the path when the opener cannot open it.
TEST_F(QtWindowTest, TheRealResultBoxOpensTheFolderOrThePdfOrSaysWhereTheyAre) {
  // Real boxes are modal and block the call that shows them, so every answer has to be queued on a
  // timer beforehand.
  shell.realBoxes = true;
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  const OutputPlace place{u"/x/", u"/x/转换结果_合并.pdf"};
  std::u16string done = u"合并完成\n已生成：\n/x/转换结果_合并.pdf";

  struct Case {
    const char* name;
    const char16_t* button;  // null: OK
    bool opens;
    const char16_t* opened;  // the URL's local path; null: nothing opened
    const char16_t* pathBox;  // the path box's text; null: none
  } const cases[] = {
      {"folder", u"打开输出文件夹", true, u"/x/", nullptr},
      {"PDF", u"打开PDF", true, u"/x/转换结果_合并.pdf", nullptr},
      {"OK", nullptr, true, nullptr, nullptr},
      {"no file manager", u"打开输出文件夹", false, u"/x/", u"无法打开输出文件夹，它位于：\n/x/"},
      {"no PDF viewer", u"打开PDF", false, u"/x/转换结果_合并.pdf", u"无法打开PDF文件，它位于：\n/x/转换结果_合并.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list of opened URLs and the opener's state outlive a round, so each case sets them
    // again.
    urlsOpened.clear();
    openerWorks = c.opens;
    Click(ControlId::Convert);
    // The place has to be known before the job is reported done, since the result box built then
    // takes its buttons from it.
    Model().OnOutputPlace(place);
    QString caption, text, pathText;
    QStringList buttons;
    bool selectable = false;
    // A named std::function, so that it can queue itself again for the path box. It captures this
    // round's locals by reference, which holds because the boxes are answered before OnJobDone
    // returns.
    std::function<void()> answer = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // The caption tells the two boxes apart: the path box is closed here, anything else is taken
      // for the result box.
      if (box->windowTitle() == QStringLiteral("提示")) {  // the path box
        pathText = box->text();
        selectable = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        box->accept();
        return;
      }
      caption = box->windowTitle();
      text = box->text();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      // Queued before the click, because the click can lead straight to the path box, which then
      // blocks until this timer answers it.
      if (c.pathBox) QTimer::singleShot(0, answer);
      for (QAbstractButton* b : box->buttons())
        if (c.button ? b->text() == QString::fromUtf16(c.button) : box->buttonRole(b) == QMessageBox::AcceptRole) {
          b->click();
          // The click ends the box, so its buttons are not looked at again.
          return;
        }
    };
    QTimer::singleShot(0, answer);
    Model().OnJobDone(&done);
    EXPECT_EQ(caption, QStringLiteral("合并完成"));
    EXPECT_EQ(text, QStringLiteral("已生成：\n/x/转换结果_合并.pdf"));
    // The folder button, the PDF button and OK.
    EXPECT_EQ(buttons.size(), 3) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("打开输出文件夹")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("打开PDF")));
    if (c.opened) {
      ASSERT_EQ(urlsOpened.size(), 1u);
      EXPECT_EQ(urlsOpened[0], QUrl::fromLocalFile(QString::fromUtf16(c.opened)));
    } else {
      EXPECT_TRUE(urlsOpened.empty());
    }
    // Where no path box is expected the text has to remain empty, so an unwanted one is caught
    // too.
    EXPECT_EQ(pathText, c.pathBox ? QString::fromUtf16(c.pathBox) : QString());
    // The path can be selected with the mouse, so the user can copy it when the opener fails.
    EXPECT_EQ(selectable, c.pathBox != nullptr);
    EXPECT_FALSE(Model().Busy());
  }

  // Per-file outputs: no PDF to open.
  Click(ControlId::Convert);
  // An empty PDF path means there is no single file to open, so only the folder button and OK
  // remain.
  Model().OnOutputPlace({u"/x/", u""});
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    box->accept();
  });
  std::u16string converted = u"转换完成\n全部转换成功，共 1 个文件。";
  Model().OnJobDone(&converted);
  EXPECT_EQ(buttons.size(), 2) << buttons.join(u',').toStdString();
  EXPECT_FALSE(buttons.contains(QStringLiteral("打开PDF")));
}

TEST_F(QtWindowTest, TheRealQuestionBeforeClosingAnswersYesAndNo) {
  shell.realBoxes = true;
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    QString text, caption;
    // Queued before AskYesNo, which does not return until the box has been answered.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      text = box->text();
      caption = box->windowTitle();
      // Presses the real button, so the check covers how each one is turned into the returned
      // bool.
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(window->AskYesNo(u"正在转换，是否取消并退出？", u"提示"), yes);
    EXPECT_EQ(text, QStringLiteral("正在转换，是否取消并退出？"));
    EXPECT_EQ(caption, QStringLiteral("提示"));
  }
}

}  // namespace
