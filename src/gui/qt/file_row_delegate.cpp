/*
 * Draws a list row in two passes: the style paints the item with its text taken out, then the name
 * and the folder are painted by hand on top. The full path comes from the item's text, and the
 * name is measured first so that TextsOf is given only the width left over. Nothing is kept
 * between calls; font, colours and state are read from the style option each time.
 */
#include "gui/qt/file_row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "app/window_geometry.h"
#include "gui/qt/window_main.h"

// Averages each channel with integer division, so black text on white gives 127, 127, 127. Alpha
// is not carried over; the result is opaque.
QColor DimmedColour(const QColor& text, const QColor& background) {
  return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                (text.blue() + background.blue()) / 2);
}

FileRowDelegate::RowTexts FileRowDelegate::TextsOf(const QString& path, const QFontMetrics& metrics,
                                                   int folderWidth) {
  const RowParts parts = SplitRowPath(FromQString(path));
  RowTexts texts{ToQString(parts.name), {}};
  // The width is zero or negative when the name already fills the row; the folder then stays
  // empty.
  if (!parts.folder.empty() && folderWidth > 0) {
    const std::u16string folder = ElideMiddle(parts.folder, folderWidth, [&metrics](std::u16string_view text) {
      return metrics.horizontalAdvance(ToQString(text));
    });
    // Nothing but the ellipsis says nothing: no folder then.
    if (folder != std::u16string(1, kEllipsis)) texts.folder = ToQString(folder);
  }
  return texts;
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString path = opt.text;
  // The path is copied out first; with the text left in, the style would draw it under the name
  // and folder painted below.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // Background, selection and focus frame as the style draws them.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text = area.adjusted(margin, 0, -margin, 0);
  const QFontMetrics& metrics = opt.fontMetrics;
  const bool selected = opt.state.testFlag(QStyle::State_Selected);
  const QPalette::ColorGroup group = opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  const QColor ink = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  const QColor paper = selected ? opt.palette.color(group, QPalette::Highlight) : opt.palette.color(group, QPalette::Base);

  const QString name =
      metrics.elidedText(ToQString(SplitRowPath(FromQString(path)).name), Qt::ElideRight, text.width());
  const int nameWidth = metrics.horizontalAdvance(name);
  const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
  // With 300 pixels of text area, a name of 120 and a gap of 8, the folder gets 172.
  const RowTexts texts = TextsOf(path, metrics, text.width() - nameWidth - gap);

  // The view's painter goes on to other rows, so the font and pen set here must not leak out.
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(ink);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
  if (!texts.folder.isEmpty()) {
    painter->setPen(DimmedColour(ink, paper));
    // The left edge moves by the same name width and gap that were taken off the folder's budget,
    // so the two texts cannot overlap.
    painter->drawText(text.adjusted(nameWidth + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      texts.folder);
  }
  painter->restore();
}
