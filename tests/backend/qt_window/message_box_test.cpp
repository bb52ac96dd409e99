// The window's own message boxes (the test shell passes them on): a timer answers each real
// QMessageBox and records what it showed.
#include <QMessageBox>
#include <QTimer>

#include "qt_window_fixture.h"

namespace {

struct Shown {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
};

// Answers the next modal message box as soon as the event loop runs.
void AnswerNextBox(Shown* shown) {
  QTimer::singleShot(0, [shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown->title = box->windowTitle();
    shown->text = box->text();
    shown->icon = box->icon();
    shown->modal = box->isModal();
    box->accept();
  });
}

TEST_F(QtWindowTest, RealMessageBoxesCarryTextCaptionAndIcon) {
  shell.realBoxes = true;
  const struct {
    MessageIcon icon;
    QMessageBox::Icon expected;
  } cases[] = {
      {MessageIcon::Information, QMessageBox::Information},
      {MessageIcon::Warning, QMessageBox::Warning},
      {MessageIcon::Error, QMessageBox::Critical},
  };
  for (const auto& c : cases) {
    Shown shown;
    AnswerNextBox(&shown);
    window->ShowMessage(u"全部转换成功，共 1 个文件。\n\n输出目录：\n/x/", u"转换完成", c.icon);
    EXPECT_EQ(shown.title, QStringLiteral("转换完成"));
    EXPECT_EQ(shown.text, QStringLiteral("全部转换成功，共 1 个文件。\n\n输出目录：\n/x/"));
    EXPECT_EQ(shown.icon, c.expected);
    EXPECT_TRUE(shown.modal);
  }

  // The close refusal goes through the same box, with a batch the test holds.
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  Click(ControlId::Convert);
  ASSERT_TRUE(Model().Busy());
  Shown shown;
  AnswerNextBox(&shown);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(shown.text, QStringLiteral("正在转换，请稍候..."));
  EXPECT_EQ(shown.title, QStringLiteral("提示"));
  EXPECT_EQ(shown.icon, QMessageBox::Information);
  Model().OnJobDone(nullptr);
  EXPECT_FALSE(Model().Busy());
}

}  // namespace
