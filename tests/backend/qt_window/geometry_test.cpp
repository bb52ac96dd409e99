// The window's geometry at the scale this process runs at (QtWindowGeometry),
// and the same tests again in child processes at scale 1.5 and 2 on a
// 1366 x 768 screen (QtWindowScales): every control inside the window, its
// text whole, the rows in order, the extra size all the list's, six rows at
// the minimum, and a start size and a kept placement that fit the screen.
#include <QCheckBox>
#include <QFile>
#include <QShowEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <map>

#include "qt_window_fixture.h"

namespace {

constexpr ControlId kTopRow[] = {ControlId::AddFiles,   ControlId::AddFolder, ControlId::RemoveSelected,
                                 ControlId::ClearList,  ControlId::MoveUp,    ControlId::MoveDown,
                                 ControlId::MoveTop,    ControlId::MoveBottom, ControlId::Options};
constexpr ControlId kBottomRow[] = {ControlId::Merge,     ControlId::EncryptOutput, ControlId::MergeNameLabel,
                                    ControlId::MergeName, ControlId::Convert,       ControlId::Progress};

class QtWindowGeometry : public QtWindowTest {
 protected:
  QRect Rect(ControlId id) { return window->Control(id)->geometry(); }
  std::map<ControlId, QRect> Rects() {
    std::map<ControlId, QRect> rects;
    for (const ControlLayout& c : kControls) rects[c.id] = Rect(c.id);
    return rects;
  }
  void ResizeTo(QSize size) {
    window->resize(size);
    QCoreApplication::processEvents();
  }

  // Every control inside the page and clear of the others; each row left to
  // right in its order, the list between the rows and the status lines
  // below; every text shown whole with the font it is drawn in.
  void ExpectSoundLayout() {
    const QRect page = window->Page()->rect();
    const std::map<ControlId, QRect> rects = Rects();
    for (const auto& [id, r] : rects) {
      SCOPED_TRACE(static_cast<int>(id));
      EXPECT_TRUE(page.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      for (const auto& [other, o] : rects)
        if (other != id) {
          EXPECT_FALSE(r.intersects(o)) << static_cast<int>(other);
        }
    }
    for (std::size_t i = 1; i < std::size(kTopRow); ++i) EXPECT_GT(Rect(kTopRow[i]).left(), Rect(kTopRow[i - 1]).right());
    for (std::size_t i = 1; i < std::size(kBottomRow); ++i)
      EXPECT_GT(Rect(kBottomRow[i]).left(), Rect(kBottomRow[i - 1]).right());
    const QRect list = Rect(ControlId::FileList);
    EXPECT_GT(list.top(), Rect(ControlId::AddFiles).bottom());
    EXPECT_LT(list.bottom(), Rect(ControlId::Convert).top());
    EXPECT_GT(Rect(ControlId::Status).top(), Rect(ControlId::Convert).bottom());
    EXPECT_GT(Rect(ControlId::SupportNote).top(), Rect(ControlId::Status).bottom());
    for (const ControlLayout& c : kControls) {
      SCOPED_TRACE(static_cast<int>(c.id));
      QWidget* w = window->Control(c.id);
      // A push button or check box draws its text with its frame and
      // indicator: its own size hint is the room it needs.
      if (c.kind == ControlKind::PushButton || c.kind == ControlKind::CheckBox) {
        EXPECT_GE(w->width(), w->sizeHint().width());
      }
      if (c.id == ControlId::MergeNameLabel) {
        auto* label = qobject_cast<QLabel*>(w);
        QString shown = label->text();
        shown.remove(u'&');
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(shown));
      }
    }
  }
};

TEST_F(QtWindowGeometry, StartsAtASoundLayoutThatFitsTheScreen) {
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_LE(window->width(), screen.width());
  EXPECT_LE(window->height(), screen.height());
  const QSize minimum = window->LayoutMinimum();
  // Where the screen holds it, the table's size or what the texts need.
  if (screen.width() >= 780 && screen.height() >= 580) {
    EXPECT_GE(window->width(), 780);
    EXPECT_GE(window->height(), 580);
    EXPECT_LE(window->minimumWidth(), minimum.width());
  }
  EXPECT_LT(window->minimumSize().width(), window->maximumSize().width());  // resizable
  EXPECT_LT(window->minimumSize().height(), window->maximumSize().height());
  ExpectSoundLayout();
}

TEST_F(QtWindowGeometry, ExtraSizeGoesToTheListAndTheRowsKeepTheirOrder) {
  ResizeTo(window->LayoutMinimum());
  const std::map<ControlId, QRect> small = Rects();
  ExpectSoundLayout();
  // Six rows at the least, each as tall as the list draws it.
  SetList({u"/x/1.jpg", u"/x/2.jpg", u"/x/3.jpg", u"/x/4.jpg", u"/x/5.jpg", u"/x/6.jpg", u"/x/7.jpg"});
  EXPECT_GE(List()->viewport()->height(), 6 * List()->visualItemRect(List()->item(0)).height());

  const QSize bigger = window->LayoutMinimum() + QSize(150, 90);
  ResizeTo(bigger);
  ASSERT_EQ(window->Page()->size(), bigger);
  const std::map<ControlId, QRect> large = Rects();
  EXPECT_EQ(large.at(ControlId::FileList).size(), small.at(ControlId::FileList).size() + QSize(150, 90));
  for (ControlId id : kTopRow) {
    SCOPED_TRACE(static_cast<int>(id));
    EXPECT_EQ(large.at(id).size(), small.at(id).size());
    // The options button keeps the right margin; the others stay left.
    EXPECT_EQ(large.at(id).topLeft(), small.at(id).topLeft() + QPoint(id == ControlId::Options ? 150 : 0, 0));
  }
  for (ControlId id : {ControlId::Merge, ControlId::EncryptOutput, ControlId::MergeNameLabel, ControlId::MergeName,
                       ControlId::Convert}) {
    SCOPED_TRACE(static_cast<int>(id));
    EXPECT_EQ(large.at(id), small.at(id).translated(0, 90));
  }
  for (ControlId id : {ControlId::Progress, ControlId::Status, ControlId::SupportNote}) {
    SCOPED_TRACE(static_cast<int>(id));
    EXPECT_EQ(large.at(id).right(), large.at(ControlId::FileList).right());
    EXPECT_EQ(large.at(id).top(), small.at(id).top() + 90);
  }
  ExpectSoundLayout();
}

TEST_F(QtWindowGeometry, OnAScreenSmallerThanTheMinimumThePageScrolls) {
  auto* scroller = window->findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  const QSize screen = window->screen()->availableGeometry().size();
  const QSize layout = window->LayoutMinimum();
  window->resize(window->minimumSize());
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
  // The page never gets smaller than the layout's minimum, and scrolling
  // reaches all of it; where the window holds the page, nothing scrolls.
  const QSize page = window->Page()->size();
  EXPECT_GE(page.width(), layout.width());
  EXPECT_GE(page.height(), layout.height());
  const QSize view = scroller->viewport()->size();
  EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), std::max(0, page.width() - view.width()));
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), std::max(0, page.height() - view.height()));
  if (window->width() >= layout.width() && window->height() >= layout.height()) {
    EXPECT_EQ(page, window->size());
  }
  if (layout.width() <= screen.width() - 20 && layout.height() <= screen.height() - 40) {
    EXPECT_EQ(window->minimumSize(), layout);
  }
  ExpectSoundLayout();
}

TEST_F(QtWindowGeometry, LongStatusTextIsCutWithItsWholeTextAsTooltip) {
  const std::u16string longText(200, u'长');
  window->SetStatusText(longText);
  auto* status = Control<QLabel>(ControlId::Status);
  EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
  EXPECT_TRUE(status->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(FromQString(status->toolTip()), longText);
  window->SetStatusText(u"就绪");
  EXPECT_EQ(status->text(), QStringLiteral("就绪"));
  EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(QtWindowGeometry, PlacementIsKeptAndRestoredOnlyWhereItFitsAScreen) {
  const QRect screen = window->screen()->availableGeometry();
  window->resize(window->minimumSize());
  window->move(screen.topLeft());
  QCoreApplication::processEvents();
  const QRect kept = window->geometry();
  ASSERT_TRUE(screen.contains(kept));
  window->close();  // idle: closes and keeps the placement
  const QString file = QString::fromStdU16String(settingsDir / u"settings.ini");
  auto reopen = [&] {
    QtWindowSeams seams;
    seams.settingsFile = file;
    auto again = std::make_unique<TolvexMainWindow>(std::move(seams));
    again->show();
    QCoreApplication::processEvents();
    return again;
  };
  {
    auto again = reopen();
    EXPECT_TRUE(again->RestoredPlacement());
    EXPECT_EQ(again->geometry(), kept);
  }
  const char* refused[] = {"99999,99999,800,600", "0,0,1,1", "nonsense"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("WindowPlacement"), QString::fromLatin1(text));
    auto again = reopen();
    EXPECT_FALSE(again->RestoredPlacement());
    EXPECT_TRUE(screen.contains(again->frameGeometry()));
  }
}

// This test binary again, at other scales on a laptop's screen.
TEST(QtWindowScales, GeometryHoldsAtScaleOneAndAHalfAndTwoOnA1366x768Screen) {
  TempDir dir;
  const QString config = QString::fromStdU16String(dir / u"screen.json");
  {
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  }
  for (const char* scale : {"1.5", "2"}) {
    SCOPED_TRACE(scale);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("TOLVEX_EXPECT_SCALE"), QString::fromLatin1(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QtWindowGeometry.*")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[       OK ] QtWindowGeometry.RunsAtTheScaleAskedFor")))
        << out.toStdString();
  }
}

// Run by the test above only: the scale and the screen it asked for are in
// force, and the window fits that screen.
TEST_F(QtWindowGeometry, RunsAtTheScaleAskedFor) {
  const QByteArray scale = qgetenv("TOLVEX_EXPECT_SCALE");
  if (scale.isEmpty()) GTEST_SKIP() << "run at the scale of this process";
  EXPECT_DOUBLE_EQ(window->devicePixelRatio(), scale.toDouble());
  const QRect screen = window->screen()->geometry();
  // 1366 / 1.5 is not whole: Qt rounds the screen's size in its units.
  EXPECT_NEAR(screen.width() * window->devicePixelRatio(), 1366, 1);
  EXPECT_NEAR(screen.height() * window->devicePixelRatio(), 768, 1);
}

}  // namespace
