#include "gui/qt/list_row_height.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

int ListRowHeight(const QWidget& list) {
  // Chinese, ASCII letters with ascenders and descenders, the underscore.
  QTextLayout layout(QStringLiteral("照片文件_Agjpy01"), list.font());
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  qreal ascent = line.ascent();
  qreal descent = line.descent();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    ascent = std::max(ascent, run.rawFont().ascent());
    descent = std::max(descent, run.rawFont().descent());
  }
  // The item delegate puts the focus frame's margin above and below the text.
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, &list);
  return static_cast<int>(std::ceil(ascent) + std::ceil(descent)) + 2 * margin;
}
