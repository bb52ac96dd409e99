// The buttons through their clicks, the list operations with their selection
// tables, and the dialogs read through the code that reads their result.
#include <QFileDialog>
#include <QScrollBar>

#include "base/path.h"
#include "platform/fs.h"
#include "gui/qt/file_row_delegate.h"
#include "qt_window_fixture.h"
#include "support/temp_dir.h"

namespace {

using Paths = std::vector<std::u16string>;

// The selections are row positions before and after the click. `order` gives, for each new
// position, the old row now there: {0, 2, 1, 3, 4} means r0, r2, r1, r3, r4.
struct MoveCase {
  ControlId button;
  std::vector<int> selection;
  std::vector<int> order;
  std::vector<int> selectedAfter;
};

TEST_F(QtWindowTest, MoveButtonsReorderAndRestoreTheSelection) {
  // Moving {0, 2} up leaves row 0 where it is, as it is already at the top, and takes row 2 past
  // row 1, so {0, 1} is selected. With {0, 1} nothing moves: selected rows at the edge must not
  // swap with each other. Moving {1, 2} down carries both past r3 as a block, in their old order.
  const MoveCase cases[] = {
      {ControlId::MoveUp, {0, 2}, {0, 2, 1, 3, 4}, {0, 1}},
      {ControlId::MoveUp, {0, 1}, {0, 1, 2, 3, 4}, {0, 1}},
      {ControlId::MoveDown, {4}, {0, 1, 2, 3, 4}, {4}},
      {ControlId::MoveDown, {1, 2}, {0, 3, 1, 2, 4}, {2, 3}},
      {ControlId::MoveTop, {1, 3}, {1, 3, 0, 2, 4}, {0, 1}},
      {ControlId::MoveBottom, {0, 2}, {1, 3, 4, 0, 2}, {3, 4}},
  };
  const Paths rows = {u"/d/r0.jpg", u"/d/r1.png", u"/d/r2.pdf", u"/d/r3.doc", u"/d/r4.txt"};
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // The list is filled afresh for each case, so no case depends on the order the last one left.
    SetList(rows);
    Select(c.selection);
    Click(c.button);
    Paths expected;
    for (int i : c.order) expected.push_back(rows[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Model().InputFiles(), expected);
    // The model and the widget each hold the list, so both are checked: a move made in only one of
    // them would show here.
    EXPECT_EQ(Rows(), Model().InputFiles());
    EXPECT_EQ(Selected(), c.selectedAfter);
  }
}

TEST_F(QtWindowTest, RemoveAndClearButtons) {
  SetList({u"/a.jpg", u"/b.jpg", u"/c.jpg", u"/d.jpg"});
  Click(ControlId::RemoveSelected);  // nothing selected
  EXPECT_EQ(Rows().size(), 4u);
  Select({0, 2});
  Click(ControlId::RemoveSelected);
  // Removing rows 0 and 2 must allow for the shift after the first removal. Taking index 0 and
  // then index 2 of the shortened list would drop /d.jpg instead of /c.jpg.
  EXPECT_EQ(Rows(), (Paths{u"/b.jpg", u"/d.jpg"}));
  EXPECT_TRUE(Selected().empty());
  Click(ControlId::ClearList);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Model().InputFiles().empty());
  // Clearing an empty list must change nothing and show no box.
  Click(ControlId::ClearList);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(QtWindowTest, AddFilesDialogHasItsTitleAndFiltersAndItsChoiceIsAdded) {
  TempDir dir;
  for (const char16_t* name : {u"b.jpg", u"A.pdf", u"说明.txt"})
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  // Filled inside the handler and checked after the click, because ASSERT_EQ returns void and
  // cannot be used in a lambda that returns int.
  QStringList filters;
  answerDialog = [&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择要转换的文件"));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    filters = d.nameFilters();
    d.setDirectory(ToQString(dir.path()));
    // The three names go in as one string, each in its own quotes, and must come out as three
    // separate rows.
    d.selectFile(QStringLiteral("\"b.jpg\" \"A.pdf\" \"说明.txt\""));
    return int(QDialog::Accepted);
  };
  Click(ControlId::AddFiles);
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(filters.size(), 8);
  EXPECT_EQ(filters[0], QStringLiteral("支持的文件 (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp *.heic *.heif *.avif "
                                       "*.doc *.docx *.rtf *.txt *.wps *.xls *.xlsx *.xlsm *.csv *.et *.ppt *.pptx *.dps *.ofd *.pdf)"));
  EXPECT_EQ(filters[1], QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp *.heic *.heif *.avif)"));
  EXPECT_EQ(filters[2], QStringLiteral("Word文件 (*.doc *.docx *.rtf *.txt *.wps)"));
  EXPECT_EQ(filters[3], QStringLiteral("Excel文件 (*.xls *.xlsx *.xlsm *.csv *.et)"));
  EXPECT_EQ(filters[4], QStringLiteral("PPT文件 (*.ppt *.pptx *.dps)"));
  EXPECT_EQ(filters[5], QStringLiteral("OFD文件 (*.ofd)"));
  EXPECT_EQ(filters[6], QStringLiteral("PDF文件 (*.pdf)"));
  EXPECT_EQ(filters[7], QStringLiteral("所有文件 (*.*)"));
  // b.jpg was named first in the dialog, yet A.pdf leads: the rows follow name order, not the
  // order of choice.
  EXPECT_EQ(Rows(), (Paths{dir / u"A.pdf", dir / u"b.jpg", dir / u"说明.txt"}));

  // A rejected dialog must leave the three rows from the first choice as they are.
  answerDialog = [](QFileDialog&) { return int(QDialog::Rejected); };
  Click(ControlId::AddFiles);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(QtWindowTest, AddFolderAddsItsConvertibleFilesOrTellsItHasNone) {
  TempDir dir;
  for (const char16_t* name : {u"b.png", u"a.docx", u"skip.zip"})
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  ASSERT_TRUE(platform::CreateFolder(dir / u"empty"));
  // The handler captures this by reference, so assigning a new folder later redirects the next
  // click without a new handler.
  std::u16string pick = dir / u"empty";
  answerDialog = [&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择文件夹（只取其中可转换的文件）"));
    EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(d.testOption(QFileDialog::ShowDirsOnly));
    d.setDirectory(ToQString(pick));
    return int(QDialog::Accepted);
  };
  Click(ControlId::AddFolder);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{u"该文件夹中没有可转换的文件。", u"提示", MessageIcon::Information}));
  EXPECT_TRUE(Rows().empty());

  // The last character of the temp path is cut before both the dialog and PathJoin use it, so the
  // expected rows start from the same string as the chosen folder.
  pick = dir.path();
  pick.pop_back();
  Click(ControlId::AddFolder);
  // skip.zip is left out for its type, and a.docx comes before b.png although it was written
  // second.
  EXPECT_EQ(Rows(), (Paths{PathJoin(pick, u"a.docx"), PathJoin(pick, u"b.png")}));
  // Still the one box from the empty folder: a successful add says nothing.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(QtWindowTest, ConvertWithAnEmptyListWarnsAndTheOtherControlsDoNothing) {
  Click(ControlId::Convert);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{u"请先添加需要转换的文件！", u"提示", MessageIcon::Warning}));
  // The refusal comes before any batch starts, so the button has to stay usable.
  EXPECT_FALSE(Model().Busy());
  EXPECT_TRUE(Control(ControlId::Convert)->isEnabled());

  QTest::mouseClick(Control<QCheckBox>(ControlId::Merge), Qt::LeftButton);
  EXPECT_TRUE(Control<QCheckBox>(ControlId::Merge)->isChecked());
  // The typed digits land after the default name that is already in the box, hence the joined text
  // below.
  QTest::keyClicks(Control<QLineEdit>(ControlId::MergeName), QStringLiteral("2026"));
  EXPECT_EQ(window->MergeNameText(), u"转换结果2026");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(QtWindowTest, RowsShowTheNameFirstAndTheFolderCutInItsMiddle) {
  // Sixty wide characters make the folder far too long for half the list's width, so it has to be
  // shortened.
  const std::u16string deep = u"/home/user/" + std::u16string(60, u'深') + u"/照片/2024/假期";
  const std::u16string path = deep + u"/海边.jpg";
  SetList({u"/a.jpg", path});
  EXPECT_EQ(FromQString(List()->item(1)->toolTip()), path);  // the whole path on hover
  const QFontMetrics metrics(List()->font());
  const int width = List()->viewport()->width() / 2;
  const FileRowDelegate::RowTexts texts = FileRowDelegate::TextsOf(ToQString(path), metrics, width);
  EXPECT_EQ(texts.name, QStringLiteral("海边.jpg"));
  EXPECT_LE(metrics.horizontalAdvance(texts.folder), width);
  EXPECT_TRUE(texts.folder.startsWith(QStringLiteral("/home/")));
  EXPECT_TRUE(texts.folder.endsWith(QStringLiteral("假期")));
  // U+2026 is the ellipsis. With the start and the end of the folder both kept, it can only stand
  // in between.
  EXPECT_TRUE(texts.folder.contains(QChar(0x2026)));
  // Room enough: the folder whole; a file in the root: "/" as its folder.
  EXPECT_EQ(FileRowDelegate::TextsOf(ToQString(path), metrics, 100000).folder, ToQString(deep));
  EXPECT_EQ(FileRowDelegate::TextsOf(QStringLiteral("/a.jpg"), metrics, 100).folder, QStringLiteral("/"));
  // No room: the name alone.
  EXPECT_TRUE(FileRowDelegate::TextsOf(ToQString(path), metrics, 0).folder.isEmpty());

  // Drawn: the name in the text colour at the row's left, the folder after
  // it dimmed (no pixel of the folder is as dark as the name's darkest).
  List()->clearSelection();
  // The selection highlight and the current-item marking would change the pixels measured below,
  // so both are removed before the grab.
  List()->setCurrentItem(nullptr);
  QCoreApplication::processEvents();
  const QRect row = List()->visualItemRect(List()->item(1));
  const QImage image = List()->viewport()->grab(row).toImage();
  const int nameEnd = metrics.horizontalAdvance(texts.name) + 4;
  auto darkest = [&](int from, int to) {
    // Starts at white, so a range without ink, or one that begins beyond the image, gives 255.
    int d = 255;
    for (int x = from; x < std::min(to, image.width()); ++x)
      for (int y = 0; y < image.height(); ++y) d = std::min(d, qGray(image.pixel(x, y)));
    return d;
  };
  const int nameInk = darkest(0, nameEnd);
  // The search starts two spaces beyond the end of the name, so that the name's own ink is not
  // taken for the folder's.
  const int folderInk = darkest(nameEnd + 2 * metrics.horizontalAdvance(QLatin1Char(' ')), image.width());
  // Grey runs from 0 for black to 255 for white. If the name's darkest pixel is 20, the folder's
  // must lie between 61 and 229: clearly lighter, but still drawn.
  EXPECT_LT(nameInk, 80);
  EXPECT_GT(folderInk, nameInk + 40);
  EXPECT_LT(folderInk, 230);  // but there
}

}  // namespace
