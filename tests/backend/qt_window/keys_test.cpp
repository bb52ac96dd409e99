// The keyboard: the focus at start and after a box, the list's keys, the
// window's shortcuts, Enter in the name box and the buttons' access keys.
#include <QApplication>
#include <QMessageBox>
#include <QDialog>
#include <QTimer>

#include "qt_window_fixture.h"

namespace {

using Paths = std::vector<std::u16string>;

class QtKeysTest : public QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Closes the next modal box once it shows.
  void CloseNextBox() {
    auto* poll = new QTimer(window.get());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      box->done(QDialog::Rejected);
      poll->deleteLater();
    });
    poll->start(10);
  }
};

TEST_F(QtKeysTest, TheListHasTheFocusAtStart) { EXPECT_EQ(QApplication::focusWidget(), List()); }

TEST_F(QtKeysTest, FocusGoesBackWhereItWasAfterEachKindOfBox) {
  shell.realBoxes = true;
  const std::function<void()> boxes[] = {
      [&] { shell.ShowMessage(u"m", u"c", MessageIcon::Information); },
      [&] { shell.AskYesNo(u"q", u"c"); },
      [&] { shell.ShowResultMessage(u"r", u"c", MessageIcon::Information, true); },
      [&] { shell.ShowPathMessage(u"p", u"c", u"/x"); },
  };
  for (QWidget* had : {static_cast<QWidget*>(List()), Control(ControlId::MergeName), Control(ControlId::Merge)}) {
    for (const auto& box : boxes) {
      had->setFocus(Qt::OtherFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), had);
      CloseNextBox();
      box();
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::focusWidget(), had);
    }
  }
}

TEST_F(QtKeysTest, ListKeysRemoveAndSelectAll) {
  SetList({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
  Select({0, 2});
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Model().InputFiles(), (Paths{u"/x/b.jpg"}));
  // Delete in the name box edits the name, and leaves the list alone.
  Select({0});
  auto* name = Control<QLineEdit>(ControlId::MergeName);
  name->setFocus();
  name->setCursorPosition(0);
  QTest::keyClick(name, Qt::Key_Delete);
  EXPECT_EQ(name->text(), QStringLiteral("换结果"));
  EXPECT_EQ(Model().InputFiles(), (Paths{u"/x/b.jpg"}));
}

TEST_F(QtKeysTest, AltUpAndDownMoveTheSelectionFromAnyControl) {
  SetList({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  Select({2});
  QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Model().InputFiles(), (Paths{u"/x/a.jpg", u"/x/c.jpg", u"/x/b.jpg"}));
  EXPECT_EQ(Selected(), std::vector<int>{1});
  QTest::keyClick(Control(ControlId::Merge), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(Model().InputFiles(), (Paths{u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"}));
  EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(QtKeysTest, CtrlOAndCtrlShiftOOpenTheFileAndFolderDialogs) {
  std::vector<QString> titles;
  answerDialog = [&](QFileDialog& d) {
    titles.push_back(d.windowTitle());
    return int(QDialog::Rejected);
  };
  QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
  Control(ControlId::MergeName)->setFocus();
  QTest::keyClick(Control(ControlId::MergeName), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(titles, (std::vector<QString>{ToQString(kOpenFilesTitle), ToQString(kChooseFolderTitle)}));
  EXPECT_EQ(QApplication::focusWidget(), Control(ControlId::MergeName));  // back after the dialog
}

TEST_F(QtKeysTest, EnterInTheNameBoxStartsTheBatch) {
  std::unique_ptr<ConversionJob> held;
  HoldWorker(held);
  SetList({u"/x/a.jpg"});
  auto* name = Control<QLineEdit>(ControlId::MergeName);
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(Model().Busy());
}

TEST_F(QtKeysTest, EveryButtonAndBoxHasAnAccessKeyOfItsOwn) {
  // The label's key is the name box's.
  EXPECT_EQ(Control<QLabel>(ControlId::MergeNameLabel)->buddy(), Control(ControlId::MergeName));
  // Each key is one control's: no two share a letter.
  std::vector<QKeySequence> keys;
  for (const ControlLayout& c : kControls) {
    const QKeySequence key = QKeySequence::mnemonic(ToQString(c.text));
    if (key.isEmpty()) continue;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key.toString().toStdString();
    keys.push_back(key);
  }
  EXPECT_EQ(keys.size(), 13u);  // the ten buttons, both boxes and the label
}

// A button's access key clicks it, as a press that shows (a moment later).
TEST_F(QtKeysTest, AltAndAButtonsLetterPressesIt) {
  SetList({u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"});
  Select({2});
  QTest::keyClick(window->windowHandle(), Qt::Key_T, Qt::AltModifier);
  const Paths onTop{u"/x/c.jpg", u"/x/a.jpg", u"/x/b.jpg"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return Model().InputFiles() == onTop; }, 5000));
  QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::AltModifier);
  const Paths atBottom{u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return Model().InputFiles() == atBottom; }, 5000));
  // The label's key puts the cursor in the name box.
  QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Control(ControlId::MergeName));
}

}  // namespace
