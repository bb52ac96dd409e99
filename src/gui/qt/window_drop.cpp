// Drag-and-drop onto the window or the list: local file URLs only; anything
// else is refused (the no-drop cursor). An accepted drag lights the list up;
// a drop is handed on as a queued call, so the model's AddDroppedPaths runs
// later from the event loop, never inside the drag.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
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

void TolvexMainWindow::HandleDrop(QDropEvent* event) {
  dragAccepted_ = false;
  model_.SetDropHighlight(false);  // off before anything else
  std::vector<std::u16string> paths = LocalPathsOfDrag(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)]() mutable { model_.AddDroppedPaths(std::move(paths)); },
      Qt::QueuedConnection);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

FileListWidget::FileListWidget(TolvexMainWindow* window) : QListWidget(window), window_(window) {
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
}

void FileListWidget::dragEnterEvent(QDragEnterEvent* event) { window_->HandleDragEnter(event); }
void FileListWidget::dragMoveEvent(QDragMoveEvent* event) { window_->HandleDragMove(event); }
void FileListWidget::dragLeaveEvent(QDragLeaveEvent* event) { window_->HandleDragLeave(event); }
void FileListWidget::dropEvent(QDropEvent* event) { window_->HandleDrop(event); }
