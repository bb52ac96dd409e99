// Drag-and-drop onto the window or the list: local file URLs only; anything
// else is refused (the no-drop cursor). An accepted drag lights the list up;
// a drop is handed on as a queued call, so the model's AddDroppedPaths runs
// later from the event loop, never inside the drag. Files dropped on the list
// go where they were dropped; the list's own rows dragged inside it move
// there.
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "base/text.h"
#include "gui/qt/window_file_list.h"
#include "gui/qt/window_main.h"

namespace {

// The URL's path with its bytes as they were percent-encoded, so that a file
// name that is not valid UTF-8 survives (Utf8ToUtf16 keeps stray bytes).
std::u16string LocalPathOf(const QUrl& url) {
  if (!url.host().isEmpty()) return FromQString(url.toLocalFile());  // file://host/share
  QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
  return Utf8ToUtf16(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

std::vector<std::u16string> LocalPathsOfDrag(const QMimeData* data) {
  std::vector<std::u16string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    std::u16string path = LocalPathOf(url);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

void TolvexMainWindow::HandleDragEnter(QDragEnterEvent* event) {
  dragAccepted_ = !LocalPathsOfDrag(event->mimeData()).empty();
  if (dragAccepted_) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
  model_.SetDropHighlight(dragAccepted_);
}

void TolvexMainWindow::HandleDragMove(QDragMoveEvent* event) {
  if (dragAccepted_) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TolvexMainWindow::HandleDragLeave(QDragLeaveEvent* event) {
  dragAccepted_ = false;
  model_.SetDropHighlight(false);
  event->accept();
}

void TolvexMainWindow::HandleDrop(QDropEvent* event) { HandleDrop(event, -1); }

void TolvexMainWindow::HandleDrop(QDropEvent* event, int row) {
  dragAccepted_ = false;
  model_.SetDropHighlight(false);  // off before anything else
  std::vector<std::u16string> paths = LocalPathsOfDrag(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths), row]() mutable {
        if (row < 0) {
          model_.AddDroppedPaths(std::move(paths));
        } else {
          model_.AddDroppedPaths(std::move(paths), row);
        }
      },
      Qt::QueuedConnection);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

FileListWidget::FileListWidget(TolvexMainWindow* window, QWidget* parent) : QListWidget(parent), window_(window) {
  setAcceptDrops(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
}

int FileListWidget::DropRowAt(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return count();
  const QRect rect = visualRect(index);
  return pos.y() < rect.center().y() ? index.row() : index.row() + 1;
}

namespace {

constexpr char kOwnRowsFormat[] = "application/x-tolvex-list-rows";

}  // namespace

QMimeData* FileListWidget::OwnDragData() const {
  QMimeData* data = model()->mimeData(selectedIndexes());
  if (!data) data = new QMimeData;
  data->setData(QString::fromLatin1(kOwnRowsFormat),
                QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                    QByteArray::number(reinterpret_cast<quintptr>(this)));
  return data;
}

bool FileListWidget::IsOwnDrag(const QDropEvent* event) const {
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasFormat(QString::fromLatin1(kOwnRowsFormat))) return false;
  const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                          QByteArray::number(reinterpret_cast<quintptr>(this));
  return data->data(QString::fromLatin1(kOwnRowsFormat)) == mark;
}

void FileListWidget::ShowDropRow(int row) {
  if (row == dropRow_) return;
  dropRow_ = row;
  viewport()->update();
}

// The rows' paths as the drag's data; the list itself moves nothing: the
// drop asks the model, which lists the rows again.
void FileListWidget::startDrag(Qt::DropActions) {
  if (selectedIndexes().isEmpty()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(OwnDragData());
  drag->exec(Qt::MoveAction);
}

void FileListWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (IsOwnDrag(event)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    ShowDropRow(DropRowAt(event->position().toPoint()));
    return;
  }
  window_->HandleDragEnter(event);
  ShowDropRow(event->isAccepted() ? DropRowAt(event->position().toPoint()) : -1);
}

void FileListWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (IsOwnDrag(event)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    window_->HandleDragMove(event);
  }
  ShowDropRow(event->isAccepted() ? DropRowAt(event->position().toPoint()) : -1);
}

void FileListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  ShowDropRow(-1);
  window_->HandleDragLeave(event);
}

void FileListWidget::dropEvent(QDropEvent* event) {
  const int row = DropRowAt(event->position().toPoint());
  ShowDropRow(-1);
  if (!IsOwnDrag(event)) {
    window_->HandleDrop(event, row);
    return;
  }
  // Later, from the event loop: the model lists the rows again, which the
  // view must not do inside its own drop.
  QMetaObject::invokeMethod(window_, [window = window_, row] { window->Model().MoveSelectionBefore(row); },
                            Qt::QueuedConnection);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void FileListWidget::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (dropRow_ < 0) return;
  int y = 0;
  if (dropRow_ < count()) {
    y = visualItemRect(item(dropRow_)).top();
  } else if (count() > 0) {
    y = visualItemRect(item(count() - 1)).bottom() + 1;
  }
  QPainter painter(viewport());
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawLine(0, y, viewport()->width(), y);
}
