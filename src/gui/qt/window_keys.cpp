// The window's keys beyond Tab: the list's own (Delete; Ctrl+A is the
// view's select-all), the window's (Ctrl+O, Ctrl+Shift+O, Alt+Up/Down), Enter
// in the name box, and the focus given back after a box closes.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QShortcut>

#include "gui/qt/window_main.h"

void TolvexMainWindow::CreateShortcuts() {
  const auto bind = [this](const QKeySequence& keys, QWidget* parent, Qt::ShortcutContext context, Command command) {
    auto* shortcut = new QShortcut(keys, parent);
    shortcut->setContext(context);
    connect(shortcut, &QShortcut::activated, this, [this, command] { model_.Run(command); });
  };
  bind(QKeySequence::Delete, list_, Qt::WidgetShortcut, Command::RemoveSelected);
  bind(QKeySequence(Qt::CTRL | Qt::Key_O), this, Qt::WindowShortcut, Command::AddFiles);
  bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this, Qt::WindowShortcut, Command::AddFolder);
  bind(QKeySequence(Qt::ALT | Qt::Key_Up), this, Qt::WindowShortcut, Command::MoveUp);
  bind(QKeySequence(Qt::ALT | Qt::Key_Down), this, Qt::WindowShortcut, Command::MoveDown);
  connect(mergeName_, &QLineEdit::returnPressed, this, [this] { model_.Run(Command::Convert); });
  list_->setFocus(Qt::OtherFocusReason);
}

FocusKeeper::FocusKeeper(QWidget* window) : window_(window) {
  QWidget* focus = window->focusWidget();
  had_ = focus ? focus : window;
}

FocusKeeper::~FocusKeeper() {
  if (!window_ || !had_) return;
  window_->activateWindow();
  had_->setFocus(Qt::OtherFocusReason);
}
