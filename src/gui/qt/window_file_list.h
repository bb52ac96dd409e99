// The input list widget: a QListWidget whose drag-and-drop events go to the
// main window's drop handling, so that the list and the rest of the window
// behave as the same kind of drop target, and whose own rows can be dragged
// to another place in it. While a drag hovers, a line shows where its rows
// would go.
#pragma once

#include <QListWidget>

class QMimeData;

class TolvexMainWindow;

class FileListWidget : public QListWidget {
 public:
  FileListWidget(TolvexMainWindow* window, QWidget* parent);

  // The row a drop at `pos` (viewport coordinates) puts its rows before: the
  // row under it, or the next one past its middle; count() below the last.
  int DropRowAt(const QPoint& pos) const;
  // The data of a drag of this list's selected rows: the rows' model data
  // and a mark naming this list in this process, which tells such a drag
  // apart from one of another list or program.
  QMimeData* OwnDragData() const;
  // That row while a drag hovers (where the line is drawn), else -1.
  int ShownDropRow() const { return dropRow_; }

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool IsOwnDrag(const QDropEvent* event) const;
  void ShowDropRow(int row);

  TolvexMainWindow* window_;
  int dropRow_ = -1;
};
