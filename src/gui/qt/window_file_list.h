// The input list widget: a plain QListWidget whose drag-and-drop events go to
// the main window's drop handling, so that the list and the rest of the
// window behave as the same kind of drop target.
#pragma once

#include <QListWidget>

class TolvexMainWindow;

class FileListWidget : public QListWidget {
 public:
  explicit FileListWidget(TolvexMainWindow* window);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TolvexMainWindow* window_;
};
