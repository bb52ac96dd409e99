// Rows are as tall as the text drawn in them: an underscore in a row of
// Chinese and Latin text is painted, not cut off by the row below its
// baseline. Shown on the offscreen window's pixels.
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QRect>

#include <algorithm>

#include "qt_window_fixture.h"

namespace {

class RowHeightTest : public QtWindowTest {
 protected:
  // The list's pixels with `rows` listed, nothing selected.
  QImage Render(const std::vector<std::u16string>& rows) {
    window->SetListRows(rows);
    List()->clearSelection();
    List()->setCurrentItem(nullptr);
    List()->doItemsLayout();  // the view lays its items out lazily
    QCoreApplication::processEvents();
    return List()->viewport()->grab().toImage();
  }
};

TEST_F(RowHeightTest, AnUnderscoreInAChineseRowIsPainted) {
  // A Latin first row, so that no height can be borrowed from the Chinese one.
  const QImage full = Render({u"a.jpg", u"照片_01.jpg", u"b.jpg"});
  const QRect row = List()->visualItemRect(List()->item(1));
  const QImage bare = Render({u"a.jpg", u"照片", u"b.jpg"});
  ASSERT_EQ(full.size(), bare.size());

  // The first column where the two differ is where the underscore begins;
  // over its first half nothing else is drawn.
  int first = full.width();
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < first; ++x)
      if (full.pixel(x, y) != bare.pixel(x, y)) first = x;
  ASSERT_LT(first, full.width()) << "the rows look the same";
  const int half = std::max(1, List()->fontMetrics().horizontalAdvance(u'_') / 2);
  QRect stroke;
  for (int y = 0; y < full.height(); ++y)
    for (int x = first; x < first + half; ++x)
      if (full.pixel(x, y) != bare.pixel(x, y)) stroke |= QRect(x, y, 1, 1);

  // A thin horizontal stroke in the lower half of the Chinese row, drawn in
  // full inside it (a cut-off underscore leaves the next glyph, a digit, as
  // the first difference: tall, and reaching above the middle).
  EXPECT_TRUE(row.contains(stroke)) << "stroke y " << stroke.top() << ".." << stroke.bottom() << ", row "
                                    << row.top() << ".." << row.bottom();
  EXPECT_GT(stroke.top(), row.center().y());
  EXPECT_LE(stroke.height(), 3);
  EXPECT_EQ(stroke.width(), half);

  // Every row has the same height, whatever its script.
  EXPECT_EQ(List()->visualItemRect(List()->item(0)).height(), row.height());
}

}  // namespace
