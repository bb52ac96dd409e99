// The window as built: size, title, flags, font, every control of the layout
// table at its place with its text, and the Tab order.
#include <QFontInfo>
#include <QProgressBar>

#include "qt_window_fixture.h"

namespace {

TEST_F(QtWindowTest, WindowHasItsTitleAndCanBeMaximised) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolvex PDF工具"));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(window->acceptDrops());
}

TEST_F(QtWindowTest, FontPrefersYaHeiAt15PixelsThenTheSystemDefault) {
  const QFont font = window->font();
  // Two names are set and something must follow them, so at least three families are needed.
  // Stopping here also keeps the indexing below in range.
  ASSERT_GE(font.families().size(), 3);
  EXPECT_EQ(font.families()[0], QStringLiteral("Microsoft YaHei UI"));
  EXPECT_EQ(font.families()[1], QStringLiteral("微软雅黑"));
  EXPECT_EQ(font.pixelSize(), 15);
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_EQ(Control(ControlId::Convert)->font().pixelSize(), 15);  // inherited by every control
}

TEST_F(QtWindowTest, EveryControlOfTheLayoutTableIsThereWithItsText) {
  // The expectations come from the same table the window is laid out from, so a new row is covered
  // without touching this loop. A new control kind needs its own case, or only its presence and
  // visibility are checked.
  for (const ControlLayout& c : kControls) {
    SCOPED_TRACE(static_cast<int>(c.id));
    QWidget* w = window->Control(c.id);
    ASSERT_NE(w, nullptr);
    // A child widget counts as visible only while its window is shown, so this needs the window on
    // screen. The style bit alone decides which controls start hidden.
    EXPECT_EQ(w->isVisible(), !(c.styles & kStyleStartsHidden));
    const QString text = ToQString(c.text);
    switch (c.kind) {
      case ControlKind::PushButton:
        ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), text);
        break;
      case ControlKind::CheckBox:
        ASSERT_NE(qobject_cast<QCheckBox*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QCheckBox*>(w)->text(), text);
        EXPECT_FALSE(qobject_cast<QCheckBox*>(w)->isChecked());
        break;
      case ControlKind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
        // The edit is compared with a fixed default name, not with the table's text as the other
        // kinds are.
        EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), QStringLiteral("转换结果"));
        break;
      case ControlKind::Static:
        ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), text);
        break;
      case ControlKind::ProgressBar:
        ASSERT_NE(qobject_cast<QProgressBar*>(w), nullptr);
        EXPECT_FALSE(w->isVisible());  // hidden while idle
        break;
      case ControlKind::ListBox: {
        auto* list = qobject_cast<QListWidget*>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 0);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);  // rows elide instead
        EXPECT_TRUE(list->acceptDrops());
        break;
      }
    }
  }
  EXPECT_EQ(Control<QPushButton>(ControlId::AddFiles)->text(), QStringLiteral("添加文件(&A)"));
  EXPECT_EQ(Status(), u"就绪：拖入文件或点击“添加文件”");
  EXPECT_EQ(ListBase(), QColor(255, 255, 255));
}

TEST_F(QtWindowTest, TabVisitsTheTabStopsInCreationOrder) {
  std::vector<QWidget*> expected;
  for (const ControlLayout& c : kControls)
    if (c.styles & kStyleTabStop) expected.push_back(window->Control(c.id));
  // 9 + 1 + 2 + 1 + 1 = 14. A new tab stop in the table must raise this number, and the check also
  // keeps front() off an empty vector.
  ASSERT_EQ(expected.size(), 14u);  // 9 buttons, list, two check boxes, name box, convert
  window->activateWindow();
  // Qt gives keyboard focus only inside an active window. Without this wait focusWidget() could be
  // null when the keys are sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  expected.front()->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), expected.front());
  // The loop runs one step past the last control: at i = 14 the index is 14 % 14 = 0, so the final
  // Tab must wrap round to the first control.
  for (std::size_t i = 1; i <= expected.size(); ++i) {
    // Each key goes to whatever holds the focus now, so one wrong step usually makes the later
    // ones fail too; read the first failure.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i % expected.size()]) << i;
  }
  // Labels and the bar must refuse focus altogether, by click as well as by Tab.
  for (ControlId id : {ControlId::Status, ControlId::SupportNote, ControlId::MergeNameLabel, ControlId::Progress})
    EXPECT_EQ(window->Control(id)->focusPolicy(), Qt::NoFocus);
}

}  // namespace
