// The window's size: the controls laid out by LayOutWindow for the client
// size (Qt's widget coordinates are device-independent pixels, so the same
// numbers hold at every scale), the texts measured with the window's font,
// the start size fitted to the screen, and the size and position kept in the
// settings and restored only where they fit a present screen.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "app/window_placement.h"
#include "gui/qt/list_row_height.h"
#include "gui/qt/window_main.h"

namespace {

LayoutRect RectOf(const QRect& r) { return LayoutRect{r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

TextWidths TolvexMainWindow::MeasureTextWidths() const {
  TextWidths widths;
  for (const ControlLayout& c : kControls) {
    QWidget* w = Control(c.id);
    // The status lines are as wide as the list and elide what does not fit.
    if (c.id == ControlId::Status || c.id == ControlId::SupportNote) continue;
    if (c.kind == ControlKind::PushButton || c.kind == ControlKind::CheckBox || c.kind == ControlKind::Static)
      widths[c.id] = w->sizeHint().width();
  }
  // The convert button also reads kTextCancelButton during a batch.
  widths[ControlId::Convert] = std::max(widths[ControlId::Convert], convert_->sizeHint().width());
  return widths;
}

LayoutSize TolvexMainWindow::MinimumSize() const {
  LayoutSize minimum = MinimumClientSize(widths_);
  // The list's rows are as tall as its fonts need, which may be more than
  // the layout reckons with.
  const int extra = ListRowHeight(*list_) - kListRowHeight;
  if (extra > 0) minimum.height += kListMinimumRows * extra;
  return minimum;
}

QSize TolvexMainWindow::LayoutMinimum() const {
  const LayoutSize minimum = MinimumSize();
  return QSize(minimum.width, minimum.height);
}

void TolvexMainWindow::SetUpSize() {
  widths_ = MeasureTextWidths();
  const LayoutSize minimum = MinimumSize();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, minimum.width, minimum.height);
  // Never more than the screen holds: the page scrolls below the minimum.
  setMinimumSize(std::min(minimum.width, area.width()), std::min(minimum.height, area.height()));
  LayoutSize start = StartClientSize(widths_);
  start.height = std::max(start.height, minimum.height);
  start = FitToWorkArea(start, LayoutSize{minimumWidth(), minimumHeight()}, RectOf(area));
  resize(start.width, start.height);

  if (const std::optional<LayoutRect> kept = ParsePlacement(ReadSetting(kSettingWindowPlacement)))
    keptPlacement_ = QRect(kept->x, kept->y, kept->width, kept->height);
  LayOut();
}

// Once shown the frame's size is known: without a kept placement the whole
// window, frame and all, is fitted to the screen it is on and centred there.
// The kept placement is the client area's (the frame is the window
// manager's, which may differ from one session to the next).
void TolvexMainWindow::PlaceOnScreen() {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QScreen* on = screen();
  if (!on) return;
  const QRect area = on->availableGeometry();
  const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
  setMinimumSize(minimumSize().boundedTo(area.size() - frameExtra));
  if (keptPlacement_) {
    std::vector<LayoutRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas.push_back(RectOf(s->availableGeometry()));
    if (PlacementFits(RectOf(*keptPlacement_), LayoutSize{minimumWidth(), minimumHeight()}, areas)) {
      setGeometry(*keptPlacement_);
      restoredPlacement_ = true;
      return;
    }
  }
  const LayoutSize outer = FitToWorkArea(LayoutSize{width() + frameExtra.width(), height() + frameExtra.height()},
                                         LayoutSize{minimumWidth() + frameExtra.width(),
                                                    minimumHeight() + frameExtra.height()},
                                         RectOf(area));
  resize(outer.width - frameExtra.width(), outer.height - frameExtra.height());
  move(area.x() + (area.width() - outer.width) / 2, area.y() + (area.height() - outer.height) / 2);
}

void TolvexMainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_) return;
  placed_ = true;
  PlaceOnScreen();
}

void TolvexMainWindow::LayOut() {
  scroller_->setGeometry(rect());
  const LayoutSize minimum = MinimumSize();
  const bool narrow = width() < minimum.width, low = height() < minimum.height;
  // A scroll bar takes room from the other side.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const LayoutSize page{std::max(minimum.width, width() - (low ? bar : 0)),
                        std::max(minimum.height, height() - (narrow ? bar : 0))};
  content_->resize(page.width, page.height);
  const WindowGeometry geometry = LayOutWindow(page, widths_);
  for (const ControlLayout& c : kControls) {
    const LayoutRect& r = geometry[c.id];
    Control(c.id)->setGeometry(r.x, r.y, r.width, r.height);
  }
  ShowElided(status_, statusText_);
  ShowElided(supportNote_, supportNoteText_);
}

void TolvexMainWindow::ShowElided(QLabel* label, const QString& text) {
  const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->contentsRect().width());
  label->setText(shown);
  label->setToolTip(shown == text ? QString() : text);
}

void TolvexMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TolvexMainWindow::SavePlacement() {
  if (isMaximized() || isFullScreen() || isMinimized()) return;  // the last normal placement stays
  WriteSetting(kSettingWindowPlacement, FormatPlacement(RectOf(geometry())));
}
