// Drops synthesised with QMimeData: local file URLs are accepted on the list
// and on the rest of the window, light the list up while hovering and arrive
// later, from the event loop; anything else is refused.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "base/path.h"
#include "platform/fs.h"
#include "gui/qt/window_file_list.h"
#include "qt_window_fixture.h"
#include "support/temp_dir.h"

namespace {

using Paths = std::vector<std::u16string>;

const QColor kWhite(255, 255, 255);
const QColor kPaleYellow(255, 255, 200);

// The URLs keep the order of `paths`. The caller owns the result and must keep it alive while
// events carry its raw pointer.
std::unique_ptr<QMimeData> FileUrls(const Paths& paths) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::u16string& p : paths) urls << QUrl::fromLocalFile(ToQString(p));
  mime->setUrls(urls);
  return mime;
}

// sendEvent delivers the event before it returns, so the flag read afterwards is the widget's own
// answer. Call this before Move, Leave or Drop: QApplication routes those to the widget that
// accepted the last enter, not simply to `target`.
bool Enter(QWidget* target, const QMimeData* mime) {
  QDragEnterEvent e(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
  return e.isAccepted();
}

bool Move(QWidget* target, const QMimeData* mime) {
  QDragMoveEvent e(QPoint(30, 30), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
  return e.isAccepted();
}

void Leave(QWidget* target) {
  QDragLeaveEvent e;
  QCoreApplication::sendEvent(target, &e);
}

bool Drop(QWidget* target, const QMimeData* mime) {
  QDropEvent e(QPointF(30, 30), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
               Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
  return e.isAccepted();
}

// A drag that enters, moves and drops at `at`; whether each was accepted.
struct DragAt {
  bool entered, moved, dropped;
  // A gap between rows, not a row: 0 is above the first, the row count is below the last, and -1
  // means no line is shown.
  int shownRow;  // the list's drop line while hovering
};
// Sends the whole sequence to the viewport at one point. Unlike the helpers above, it does not
// stop when a step is refused, so a test can check each answer.
DragAt DragTo(FileListWidget* list, const QMimeData* mime, QPoint at) {
  QWidget* target = list->viewport();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  // Read between the move and the drop, because the drop takes the line away.
  const int shown = list->ShownDropRow();
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return {enter.isAccepted(), move.isAccepted(), drop.isAccepted(), shown};
}

class QtDropTest : public QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    // Real files, since a path missing on disk is refused. Inside the folder, 2.png is written
    // before 1.gif so that a test can see the names come out sorted, and readme.md is there to be
    // left out.
    for (const char16_t* name : {u"b.jpg", u"a.pdf", u"notes.zip"})
      ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
    ASSERT_TRUE(platform::CreateFolder(dir / u"album"));
    for (const char16_t* name : {u"2.png", u"1.gif", u"readme.md"})
      ASSERT_TRUE(platform::WriteWholeFile(PathJoin(dir / u"album", name), "x"));
  }
  // A list is a scroll area, so its drag events arrive at the viewport, not at the list widget
  // itself.
  QWidget* ListTarget() { return List()->viewport(); }
  FileListWidget* Rows_() { return static_cast<FileListWidget*>(List()); }
  // A point in row `row`'s upper or lower quarter.
  QPoint InRow(int row, bool upper) {
    // The rectangle is in viewport coordinates, the same as the positions of the events sent
    // there. The row must already exist in the list.
    const QRect r = List()->visualItemRect(List()->item(row));
    // Quarter points stay well clear of the middle, where the drop line changes from above the row
    // to below it. For a row with top 40 and height 20, bottom() is 59, so the points are at y 45
    // and y 54.
    return QPoint(r.center().x(), upper ? r.top() + r.height() / 4 : r.bottom() - r.height() / 4);
  }
  TempDir dir;
};

TEST_F(QtDropTest, HoveringWithFilesLightsTheListUntilTheDragLeaves) {
  auto mime = FileUrls({dir / u"b.jpg"});
  // The second target is the window itself: a drag over it has to light the list just the same.
  for (QWidget* target : {ListTarget(), static_cast<QWidget*>(window.get())}) {
    EXPECT_TRUE(Enter(target, mime.get()));
    EXPECT_EQ(ListBase(), kPaleYellow);
    EXPECT_TRUE(Move(target, mime.get()));
    EXPECT_EQ(ListBase(), kPaleYellow);
    Leave(target);
    EXPECT_EQ(ListBase(), kWhite);
  }
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QtDropTest, AFolderAZipAndAMissingPathDroppedOnTheList) {
  // The folder is replaced by its supported files at its own place in the order, so b.jpg stays
  // last. The status names gone.jpg before notes.zip although they were dropped the other way
  // round, and readme.md from inside the folder is not counted.
  auto mime = FileUrls({dir / u"album", dir / u"notes.zip", dir / u"gone.jpg", dir / u"b.jpg"});
  ASSERT_TRUE(Enter(ListTarget(), mime.get()));
  ASSERT_TRUE(Drop(ListTarget(), mime.get()));
  EXPECT_EQ(ListBase(), kWhite);  // off at the drop
  EXPECT_TRUE(Rows().empty());    // delivered later, not inside the drop
  QCoreApplication::processEvents();
  std::u16string album = dir / u"album";
  // The zip and the missing file are refused, and named.
  EXPECT_EQ(Rows(), (Paths{PathJoin(album, u"1.gif"), PathJoin(album, u"2.png"), dir / u"b.jpg"}));
  EXPECT_EQ(Rows(), Model().InputFiles());
  EXPECT_EQ(Status(), u"已忽略 2 个不支持的文件：gone.jpg、notes.zip");
}

TEST_F(QtDropTest, ADropOnTheWindowOutsideTheListIsTakenToo) {
  auto mime = FileUrls({dir / u"a.pdf"});
  ASSERT_TRUE(Enter(window.get(), mime.get()));
  ASSERT_TRUE(Drop(window.get(), mime.get()));
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows(), (Paths{dir / u"a.pdf"}));
}

TEST_F(QtDropTest, NothingUsableInADropOnlySetsTheStatusLine) {
  // Neither path exists, yet the enter and the drop are accepted: acceptance depends on the URLs
  // being local, and the files are looked at only later.
  auto mime = FileUrls({dir / u"gone.jpg", PathJoin(dir / u"album", u"none")});
  ASSERT_TRUE(Enter(ListTarget(), mime.get()));
  ASSERT_TRUE(Drop(ListTarget(), mime.get()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Status(), kStatusNothingDropped);
}

TEST_F(QtDropTest, TextAndRemoteUrlsAreRefusedAndTheListStaysWhite) {
  QMimeData text;
  text.setText(ToQString(dir / u"b.jpg"));
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg"))});
  // One remote URL is enough to refuse the whole drag, including the local file beside it.
  QMimeData mixed;
  mixed.setUrls({QUrl::fromLocalFile(ToQString(dir / u"b.jpg")),
                 QUrl(QStringLiteral("sftp://host/c.jpg"))});
  for (const QMimeData* mime : {&text, &remote, &mixed}) {
    for (QWidget* target : {ListTarget(), static_cast<QWidget*>(window.get())}) {
      EXPECT_FALSE(Enter(target, mime));
      EXPECT_EQ(ListBase(), kWhite);
      EXPECT_FALSE(Move(target, mime));
      EXPECT_FALSE(Drop(target, mime));
    }
  }
  // Lets a late delivery happen, if there were one, before the list is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QtDropTest, AFileNameThatIsNotUtf8KeepsItsBytes) {
  // The byte 0xFF alone is not UTF-8; the program holds it as U+DCFF.
  const std::u16string odd = dir / std::u16string(u"\xDCFF" u"name.jpg");
  ASSERT_TRUE(platform::WriteWholeFile(odd, "x"));
  QMimeData mime;
  std::string url = "file://" + Utf16ToUtf8(dir.path());
  // The byte is written percent-encoded and parsed with fromEncoded, as it has no valid UTF-8 form
  // to pass as text.
  mime.setUrls({QUrl::fromEncoded(QByteArray::fromStdString(url) + "%FFname.jpg")});
  ASSERT_TRUE(Enter(ListTarget(), &mime));
  ASSERT_TRUE(Drop(ListTarget(), &mime));
  QCoreApplication::processEvents();
  EXPECT_EQ(Model().InputFiles(), (Paths{odd}));
}

TEST_F(QtDropTest, FilesDroppedOnTheListLandWhereTheyWereDropped) {
  // The rows must be there before the table below is built, because InRow measures them. Each pass
  // then sets the same three rows again, so the points stay right.
  SetList({u"/x/a.jpg", u"/x/c.jpg", u"/x/d.jpg"});
  const struct {
    QPoint at;
    int row;  // where b.jpg lands
  } cases[] = {{InRow(1, true), 1}, {InRow(0, false), 1}, {InRow(0, true), 0}, {InRow(2, false), 3},
               {QPoint(10, List()->viewport()->height() - 2), 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    SetList({u"/x/a.jpg", u"/x/c.jpg", u"/x/d.jpg"});
    auto mime = FileUrls({dir / u"b.jpg"});
    const DragAt drag = DragTo(Rows_(), mime.get(), c.at);
    EXPECT_TRUE(drag.dropped);
    EXPECT_EQ(drag.shownRow, c.row);
    EXPECT_EQ(Rows_()->ShownDropRow(), -1);  // the line goes with the drop
    QCoreApplication::processEvents();
    Paths expected{u"/x/a.jpg", u"/x/c.jpg", u"/x/d.jpg"};
    // The gap is also the insert index: 1 gives a, b, c, d, and 3 puts b.jpg at the end.
    expected.insert(expected.begin() + c.row, dir / u"b.jpg");
    EXPECT_EQ(Model().InputFiles(), expected);
    EXPECT_EQ(Rows(), expected);
  }
}

// The gap is counted with the dragged rows still in place. Dragging rows 0 and 2 to the upper part
// of row 3 shows gap 3; two dragged rows lie above it, so the block lands at 3 - 2 = 1, giving b,
// a, c, d, e with rows 1 and 2 selected.
TEST_F(QtDropTest, SelectedRowsDraggedInsideTheListMoveTogether) {
  const Paths start{u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg", u"/x/d.jpg", u"/x/e.jpg"};
  const struct {
    std::vector<int> selected;
    int row;
    bool upper;
    Paths after;
    std::vector<int> selectedAfter;
  } cases[] = {
      {{0, 2}, 3, true, {u"/x/b.jpg", u"/x/a.jpg", u"/x/c.jpg", u"/x/d.jpg", u"/x/e.jpg"}, {1, 2}},
      {{0, 2}, 4, false, {u"/x/b.jpg", u"/x/d.jpg", u"/x/e.jpg", u"/x/a.jpg", u"/x/c.jpg"}, {3, 4}},
      {{3, 4}, 0, true, {u"/x/d.jpg", u"/x/e.jpg", u"/x/a.jpg", u"/x/b.jpg", u"/x/c.jpg"}, {0, 1}},
      {{1}, 1, false, start, {1}},  // dropped on itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    SetList(start);
    Select(c.selected);
    // Taken after Select, since the data describes the selected rows. The test owns it.
    std::unique_ptr<QMimeData> mime(Rows_()->OwnDragData());
    const DragAt drag = DragTo(Rows_(), mime.get(), InRow(c.row, c.upper));
    EXPECT_TRUE(drag.entered && drag.moved && drag.dropped);
    EXPECT_EQ(drag.shownRow, c.upper ? c.row : c.row + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Model().InputFiles(), c.after);
    EXPECT_EQ(Rows(), c.after);
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

TEST_F(QtDropTest, RowsOfAnotherListAreNotTakenForThisListsOwn) {
  SetList({u"/x/a.jpg", u"/x/b.jpg"});
  Select({0});
  std::unique_ptr<QMimeData> mime(Rows_()->OwnDragData());
  // The same data from another process or another list: its mark differs.
  mime->setData(QStringLiteral("application/x-tolvex-list-rows"), QByteArrayLiteral("1:1"));
  // Gap 2, the end of the list: if the rows were taken for its own, a would move below b, so an
  // unchanged order shows the refusal.
  const DragAt drag = DragTo(Rows_(), mime.get(), InRow(1, false));
  EXPECT_FALSE(drag.dropped);
  QCoreApplication::processEvents();
  EXPECT_EQ(Model().InputFiles(), (Paths{u"/x/a.jpg", u"/x/b.jpg"}));
}

}  // namespace
