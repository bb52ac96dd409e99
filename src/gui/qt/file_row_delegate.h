// How the input list draws a row: the file's name first, in the list's text
// colour, then its folder dimmed and elided in the middle when the row is
// too narrow, so the name is never what is cut off. The item's text stays
// the full path (and its tooltip shows it).
#pragma once

#include <QStyledItemDelegate>

class FileRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The two texts a row of `path` shows: the name, and the folder as the font
  // `metrics` fits it into `folderWidth` pixels (empty when nothing fits).
  struct RowTexts {
    QString name;
    QString folder;
  };
  static RowTexts TextsOf(const QString& path, const QFontMetrics& metrics, int folderWidth);
};

// The colour of a row's folder: the text colour halfway to the background.
QColor DimmedColour(const QColor& text, const QColor& background);
