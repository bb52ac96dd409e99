#include "gui/qt/file_row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>


namespace {

struct NameAndFolder {
  QString name, folder;
};
// The name after the last separator, and the folder before it.
NameAndFolder SplitPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return {path, {}};
  return {path.mid(slash + 1), path.left(slash == 0 ? 1 : slash)};
}

}  // namespace

QColor DimmedColour(const QColor& text, const QColor& background) {
  return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                (text.blue() + background.blue()) / 2);
}

FileRowDelegate::RowTexts FileRowDelegate::TextsOf(const QString& path, const QFontMetrics& metrics,
                                                   int folderWidth) {
  const NameAndFolder parts = SplitPath(path);
  RowTexts texts{parts.name, {}};
  if (!parts.folder.isEmpty() && folderWidth > 0)
    texts.folder = metrics.elidedText(parts.folder, Qt::ElideMiddle, folderWidth);
  return texts;
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString path = opt.text;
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

  const QString name = metrics.elidedText(SplitPath(path).name, Qt::ElideRight, text.width());
  const int nameWidth = metrics.horizontalAdvance(name);
  const int gap = metrics.horizontalAdvance(QLatin1Char(' ')) * 2;
  const RowTexts texts = TextsOf(path, metrics, text.width() - nameWidth - gap);

  painter->save();
  painter->setFont(opt.font);
  painter->setPen(ink);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
  if (!texts.folder.isEmpty()) {
    painter->setPen(DimmedColour(ink, paper));
    painter->drawText(text.adjusted(nameWidth + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      texts.folder);
  }
  painter->restore();
}
