/*
 * Runs the window's model against a fake shell and checks which paths end up listed, in what
 * order, and which rows are selected. Most tests fill the list, set selection flags or dialog
 * answers on the shell, call one model operation, and then compare the model's paths with the rows
 * the shell was given. Selection lives in the shell and the paths in the model, so moving and
 * removing have to keep the two in step. Folder scans and drops use real files in a temporary
 * folder, because there the file system decides what exists and which names are equal.
 */
#include "app/input_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/listed_paths.h"
#include "app/window_layout.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "window_fake_shell.h"

namespace {

using Paths = std::vector<std::u16string>;

// Joins the paths as UTF-8 for failure messages; each one is followed by a bar, so an empty or
// doubled entry can still be seen.
std::string Show(const Paths& paths) {
  std::string out;
  for (const std::u16string& p : paths) out += Utf16ToUtf8(p) + " | ";
  return out;
}

class InputListTest : public WindowTest {
 protected:
  // The view must show exactly the model after every operation.
  void ExpectList(const Paths& expected) {
    // The first check compares the model with the wanted list, the second the shell with the
    // model, so a failure tells a wrong order from a view that was not refreshed.
    EXPECT_EQ(model.InputFiles(), expected) << Show(model.InputFiles());
    EXPECT_EQ(shell.rows, model.InputFiles());
  }
  // Five rows listed and `selection` selected; after `act` the rows are the
  // former rows in `order` and `selectedAfter` is selected.
  void ExpectReordered(const std::vector<int>& selection, const std::function<void()>& act,
                       const std::vector<int>& order, const std::vector<int>& selectedAfter) {
    // The names are already in folded order (r1 falls between r0 and r2), so sorting them would
    // not shift the row numbers the cases use.
    const Paths rows = {u"r0.jpg", u"R1.png", u"r2.pdf", u"r3.doc", u"r4.txt"};
    List(rows);
    // Rows are selected after listing and directly in the shell, which is where the operation
    // under test has to find them.
    for (int r : selection) shell.selected[static_cast<std::size_t>(r)] = true;
    act();
    Paths expected;
    // Each entry of `order` is the former index of the row now at that place: {0, 2, 1, 3, 4}
    // means r0, r2, R1, r3, r4.
    for (int i : order) expected.push_back(rows[static_cast<std::size_t>(i)]);
    ExpectList(expected);
    // Moved rows must stay selected at their new numbers; a selection left on the old numbers
    // would act on other files at the next click.
    EXPECT_EQ(shell.SelectedRows(), selectedAfter);
  }
};

// `listed` is in the list beforehand, `batch` goes through AddPaths, and `expected` is the whole
// list afterwards, not just the added part.
struct AddCase {
  const char* what;
  Paths listed;
  Paths batch;
  Paths expected;
};

TEST_F(InputListTest, AddPathsSortsEachBatchByFoldedNameAndDropsDuplicates) {
  const AddCase cases[] = {
      {"sorted by folded name, stable for the key", {}, {u"d\\b.jpg", u"d\\A.png", u"d\\a.jpg"},
       {u"d\\a.jpg", u"d\\A.png", u"d\\b.jpg"}},
#ifdef _WIN32
      {"a case variant of a listed path adds nothing", {u"c:\\a\\photo.jpg"}, {u"C:\\A\\Photo.JPG"},
       {u"c:\\a\\photo.jpg"}},
#else
      {"a case variant is another file on Linux", {u"/a/photo.jpg"}, {u"/A/Photo.JPG", u"/a/photo.jpg"},
       {u"/a/photo.jpg", u"/A/Photo.JPG"}},
#endif
      {"non-ASCII letters are never folded", {u"x\\ä.jpg"}, {u"x\\Ä.jpg"}, {u"x\\ä.jpg", u"x\\Ä.jpg"}},
      {"a batch goes behind existing entries", {u"z\\z.jpg"}, {u"a\\a.jpg"}, {u"z\\z.jpg", u"a\\a.jpg"}},
      {"duplicates inside one batch: the first in sorted order stays", {},
       {u"q\\b.jpg", u"p\\x.jpg", u"p\\x.jpg"}, {u"q\\b.jpg", u"p\\x.jpg"}},
#ifdef _WIN32
      {"case variants inside one batch: the first in sorted order stays", {},
       {u"q\\b.jpg", u"P\\X.JPG", u"p\\x.jpg"}, {u"q\\b.jpg", u"P\\X.JPG"}},
#else
      {"case variants inside one batch: both, sorted by folded name", {},
       {u"q/b.jpg", u"P/X.JPG", u"p/x.jpg"}, {u"q/b.jpg", u"P/X.JPG", u"p/x.jpg"}},
#endif
      {"folders are not part of the key", {}, {u"b\\1.jpg", u"a\\2.jpg", u"c\\1.png"},
       {u"b\\1.jpg", u"c\\1.png", u"a\\2.jpg"}},
      {"digit runs compare by value, a prefix sorts first", {}, {u"2.jpg", u"10.jpg", u"1.jpg", u"1.jpg.pdf"},
       {u"1.jpg", u"1.jpg.pdf", u"2.jpg", u"10.jpg"}},
      {"code units compare unsigned", {}, {u"é.jpg", u"z.jpg", u"Z.png"},
       {u"z.jpg", u"Z.png", u"é.jpg"}},
      {"same name in two folders: both", {}, {u"b/a.jpg", u"a/a.jpg"}, {u"b/a.jpg", u"a/a.jpg"}},
      {"no existence check, but only convertible types", {}, {u"/nowhere/notes.zip", u"/nowhere/a.doc"},
       {u"/nowhere/a.doc"}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from its own rows; the expected lists hold only if nothing is left from
    // the case before.
    List(c.listed);
    // Only the new batch is sorted. Rows already listed keep their places, since the user may have
    // ordered them by hand: z.jpg stays ahead of a later a.jpg.
    model.AddPaths(c.batch);
    ExpectList(c.expected);
  }
}

// The command line adds one batch per argument over one kept index; the list
// must come out exactly as with the index rebuilt for every batch.
TEST(AppendNewPathsTest, AKeptIndexGivesTheListOfOneRebuiltPerBatch) {
  // The last batch repeats b/x.pdf from the first one, so a path has to be recognised across
  // several batches and not just against the one before.
  const std::vector<Paths> batches = {
      {u"b/x.pdf", u"a/y.pdf"},
      {u"A/Y.PDF", u"c/z.pdf", u"c/Z.pdf"},  // a case variant of a listed path, then one within the batch
      {u"b/X.pdf", u"d/ä.pdf"},
      {u"d/Ä.pdf", u"b/x.pdf"},  // non-ASCII letters are not folded
  };
#ifdef _WIN32
  // Names compare case-folded (A to Z only), as the file system does.
  const Paths expected = {u"b/x.pdf", u"a/y.pdf", u"c/z.pdf", u"d/ä.pdf", u"d/Ä.pdf"};
#else
  // Names compare exactly: a case variant is another file.
  const Paths expected = {u"b/x.pdf", u"a/y.pdf", u"A/Y.PDF", u"c/z.pdf", u"c/Z.pdf",
                          u"b/X.pdf", u"d/ä.pdf", u"d/Ä.pdf"};
#endif
  Paths rebuilt, kept;
  // This index lives as long as `kept` and must describe exactly that list; used with another list
  // it would drop paths that list does not hold.
  ListedPaths listed;
  for (const Paths& batch : batches) {
    // Without an index argument the call has only the list itself to find duplicates in; the call
    // below relies on what earlier batches left in `listed`.
    AppendNewPaths(batch, rebuilt);
    AppendNewPaths(batch, kept, listed);
  }
  EXPECT_EQ(rebuilt, expected) << Show(rebuilt);
  EXPECT_EQ(kept, expected) << Show(kept);
  // The index must grow by one for each path added and by none for a duplicate: 5 entries where
  // case is folded, 8 where it is not.
  EXPECT_EQ(listed.Size(), expected.size());
}

// The kinds in the cases are 1 for up, 2 for down, 3 for top and 4 for bottom; `selectedAfter`
// holds row numbers after the move.
struct MoveCase {
  const char* what;
  int kind;
  std::vector<int> selection;
  std::vector<int> order;  // former row indices, new order
  std::vector<int> selectedAfter;
};

// Moving up lets the unselected row above a run of selected rows pass below the whole run. With
// {1, 2, 4} selected, row 0 goes behind 1 and 2, and row 3 goes behind 4, which gives 1, 2, 0, 4,
// 3 and the selection {0, 1, 3}. A run that touches the edge it moves towards stays where it is.
TEST_F(InputListTest, MoveSelectionMovesBlocksAndRestoresTheSelection) {
  const MoveCase cases[] = {
      {"up: {0,2} swaps rows 1 and 2", 1, {0, 2}, {0, 2, 1, 3, 4}, {0, 1}},
      {"up: a run at the top stays", 1, {0, 1}, {0, 1, 2, 3, 4}, {0, 1}},
      {"up: runs move as blocks", 1, {1, 2, 4}, {1, 2, 0, 4, 3}, {0, 1, 3}},
      {"down: the last row stays", 2, {4}, {0, 1, 2, 3, 4}, {4}},
      {"down: runs move as blocks", 2, {0, 1, 3}, {2, 0, 1, 4, 3}, {1, 2, 4}},
      {"top: selected first, both groups in order", 3, {1, 3}, {1, 3, 0, 2, 4}, {0, 1}},
      {"bottom: selected last", 4, {1, 3}, {0, 2, 4, 1, 3}, {3, 4}},
      {"any other kind acts as bottom", 9, {0}, {1, 2, 3, 4, 0}, {4}},
      {"everything selected, top", 3, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda takes the case by reference, which is fine because ExpectReordered calls it
    // before returning.
    ExpectReordered(c.selection, [&] { model.MoveSelection(c.kind); }, c.order, c.selectedAfter);
  }
}

// The drop row is counted in the rows as they were before the move. The block therefore starts at
// the drop row less the selected rows above it: {0, 3} dropped before 2 has one selected row
// above, so it starts at 1 and ends up selected as {1, 2}.
TEST_F(InputListTest, DraggedSelectionLandsBeforeTheDropRowAsOneBlock) {
  struct DragCase {
    const char* what;
    std::vector<int> selection;
    // A gap between rows, from 0 (above the first) to 5 (below the last of five); values outside
    // are brought to the nearer end.
    int before;
    std::vector<int> order;
    std::vector<int> selectedAfter;
  } cases[] = {
      {"one row down past two", {0}, 3, {1, 2, 0, 3, 4}, {2}},
      {"one row to the end", {1}, 5, {0, 2, 3, 4, 1}, {4}},
      {"past the end is the end", {1}, 99, {0, 2, 3, 4, 1}, {4}},
      {"two apart gather at the drop row", {0, 3}, 2, {1, 0, 3, 2, 4}, {1, 2}},
      {"upwards to the start", {2, 4}, 0, {2, 4, 0, 1, 3}, {0, 1}},
      {"before the start is the start", {3}, -4, {3, 0, 1, 2, 4}, {0}},
      {"onto itself changes nothing", {1, 2}, 2, {0, 1, 2, 3, 4}, {1, 2}},
      {"just after itself changes nothing", {1, 2}, 3, {0, 1, 2, 3, 4}, {1, 2}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectReordered(c.selection, [&] { model.MoveSelectionBefore(c.before); }, c.order, c.selectedAfter);
  }
}

// The drop row may itself be selected. Dropping {1, 2, 4} before 2 counts row 1 as above it, so
// the block starts at 1: row 4 joins the others and row 3 falls behind them.
TEST_F(InputListTest, MoveSelectionBeforeTakesTheBlockToTheDropPlace) {
  const struct {
    const char* what;
    int before;
    std::vector<int> selection, order, selectedAfter;
  } cases[] = {
      {"scattered rows gather above the target", 3, {0, 2}, {1, 0, 2, 3, 4}, {1, 2}},
      {"to the end", 5, {1, 3}, {0, 2, 4, 1, 3}, {3, 4}},
      {"past the end counts as the end", 99, {0}, {1, 2, 3, 4, 0}, {4}},
      {"to the top", 0, {3, 4}, {3, 4, 0, 1, 2}, {0, 1}},
      {"before a selected row: the block closes up there", 2, {1, 2, 4}, {0, 1, 2, 4, 3}, {1, 2, 3}},
      {"onto itself", 1, {1}, {0, 1, 2, 3, 4}, {1}},
  };
  const Paths rows = {u"r0.jpg", u"r1.png", u"r2.pdf", u"r3.doc", u"r4.txt"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs the original order again, because its row numbers refer to these rows and
    // not to what the last move left.
    List(rows);
    for (int r : c.selection) shell.selected[static_cast<std::size_t>(r)] = true;
    model.MoveSelectionBefore(c.before);
    Paths expected;
    for (int i : c.order) expected.push_back(rows[static_cast<std::size_t>(i)]);
    ExpectList(expected);
    EXPECT_EQ(shell.SelectedRows(), c.selectedAfter);
  }
}

TEST_F(InputListTest, OperationsWithoutSelectionOrRowsChangeNothing) {
  for (int kind = 1; kind <= 4; ++kind) {
    List({u"a.jpg", u"b.jpg"});
    // Read after List, so that only refreshes caused by the two operations below would show.
    const int before = shell.refreshes;
    model.MoveSelection(kind);
    model.RemoveSelection();
    EXPECT_EQ(shell.refreshes, before) << kind;
    ExpectList({u"a.jpg", u"b.jpg"});
  }
  // With no rows at all, clearing must be harmless too, as must moving and removing.
  List({});
  model.MoveSelection(MoveKind::Up);
  model.RemoveSelection();
  model.ClearList();
  ExpectList({});
}

TEST_F(InputListTest, RemoveSelectionKeepsTheRestInOrderWithNothingSelected) {
  List({u"r0.jpg", u"r1.jpg", u"r2.jpg", u"r3.jpg", u"r4.jpg"});
  // Rows 3 and 4 are neighbours and row 1 stands apart; removing them one by one by their old
  // numbers would take the wrong files once the rows below had moved up.
  shell.Select({1, 3, 4});
  model.RemoveSelection();
  ExpectList({u"r0.jpg", u"r2.jpg"});
  // The selection must not pass to the rows that moved into the freed places, or a second removal
  // would delete files nobody picked.
  EXPECT_TRUE(shell.SelectedRows().empty());
  model.ClearList();
  ExpectList({});
}

// Whether a.jpg and A.jpg are two files is the file system's to say: the
// list holds exactly the files the folder holds, whether they come from the
// folder or one by one.
TEST_F(InputListTest, CaseVariantsInOneFolderFollowTheFileSystem) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"a.jpg", "x"));
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"A.jpg", "y"));  // Windows: a.jpg again
  std::u16string folder = dir.path();
  // The temporary folder's path ends in a separator; without it the path looks like a folder
  // dragged in from a file manager.
  folder.pop_back();
  // Both files arrive twice, once through the folder and once by name, so the list is right only
  // if the two ways produce equal paths.
  model.AddDroppedPaths({folder, dir / u"A.jpg", dir / u"a.jpg"});
  Paths listed = model.InputFiles();
  // Both names fold to the same key, so their order in the list follows the folder's listing.
  // Sorting by code unit puts A before a and makes the comparison independent of it.
  std::sort(listed.begin(), listed.end());
#ifdef _WIN32
  // The second write opened the existing file, which kept the name a.jpg; the dropped A.jpg then
  // counts as a duplicate of it.
  EXPECT_EQ(listed, (Paths{dir / u"a.jpg"})) << Show(listed);
#else
  EXPECT_EQ(listed, (Paths{dir / u"A.jpg", dir / u"a.jpg"})) << Show(listed);
#endif
}

// A real folder: one file per extension (listing order within an extension is
// the system's), a folder whose name carries an extension, a nested file, a
// hidden file, and files the scan must not take.
class ScanFolderTest : public InputListTest {
 protected:
  void SetUp() override {
    InputListTest::SetUp();
    for (const char16_t* name : {u"b.jpg", u"C.PNG", u"a.txt", u".hidden.pdf", u"notes.zip",
                                 u"report.rtf", u"noext"})
      ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
    // A scan that looked at names alone would take this folder for a picture.
    ASSERT_TRUE(platform::CreateFolder(dir / u"album.jpg"));
    ASSERT_TRUE(platform::CreateFolder(dir / u"sub"));
    ASSERT_TRUE(platform::WriteWholeFile(PathJoin(dir / u"sub", u"deep.jpg"), "x"));
    // Empty only in the sense of holding nothing convertible, so the scan has an entry to turn
    // down.
    ASSERT_TRUE(platform::CreateFolder(dir / u"empty"));
    ASSERT_TRUE(platform::WriteWholeFile(PathJoin(dir / u"empty", u"x.zip"), "x"));
  }
  TempDir dir;
  std::u16string Folder() const {
    std::u16string f = dir.path();
    f.pop_back();  // as a dialog gives it, without the trailing separator
    return f;
  }
};

// The scan appends to the vector it is given, hence the entry put in beforehand. Its result is not
// sorted by name: a.txt comes after report.rtf because the extensions are taken in turn. Sorting
// is left to the step that adds the batch to the list.
TEST_F(ScanFolderTest, TakesConvertibleFilesOneLevelDeepGroupedByExtension) {
  Paths batch = {u"kept.jpg"};
  ScanFolder(Folder(), batch);
  EXPECT_EQ(batch, (Paths{u"kept.jpg", dir / u"b.jpg", dir / u"C.PNG", dir / u"report.rtf",
                          dir / u"a.txt", dir / u".hidden.pdf"}))
      << Show(batch);

  Paths none;
  // A missing folder gives nothing and raises no error. Both scans share one vector, so a path
  // from either would fail the check.
  ScanFolder(dir / u"missing", none);
  ScanFolder(dir / u"empty", none);
  EXPECT_TRUE(none.empty()) << Show(none);
}

// Names whose extension only starts like a convertible one. Windows (and
// Wine) match "*.jpg" against the 8.3 short name PHOTO~1.JPG too; none of
// these may be added, so that none fails later as an unsupported type.
TEST(ScanFolder, TakesOnlyLongNamesWithAConvertibleExtension) {
  TempDir dir;
  for (const char16_t* name : {u"photo.jpg_original", u"macro.docm", u"draft.pdfx", u"scan.tiff", u"real.jpg"})
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  Paths batch;
  // Here the folder is passed with its trailing separator, elsewhere without; either way the paths
  // must come out with a single one, or duplicates would not be recognised.
  ScanFolder(dir.path(), batch);
  EXPECT_EQ(batch, (Paths{dir / u"real.jpg", dir / u"scan.tiff"})) << Show(batch);
}

TEST_F(ScanFolderTest, AddFolderAddsSortedOrTellsAboutAnEmptyFolder) {
  shell.folderChosen = true;
  // The shell answers the folder dialog with this path, so AddFolder runs as if the user had
  // picked it.
  shell.chosenFolder = dir / u"empty";
  model.AddFolder();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0], (ShownMessage{u"该文件夹中没有可转换的文件。", u"提示", MessageIcon::Information}));
  ExpectList({});

  shell.chosenFolder = Folder();
  model.AddFolder();
  // Now in name order, unlike the raw scan: the dot of .hidden.pdf sorts before the letters, and
  // C.PNG falls between b.jpg and report.rtf.
  ExpectList({dir / u".hidden.pdf", dir / u"a.txt", dir / u"b.jpg", dir / u"C.PNG",
              dir / u"report.rtf"});
  EXPECT_EQ(shell.messages.size(), 1u);

  // Cancelling is no error: the five entries stay and no message is shown, not even the one for an
  // empty folder.
  shell.folderChosen = false;  // cancelled
  model.AddFolder();
  EXPECT_EQ(model.InputFiles().size(), 5u);
  EXPECT_EQ(shell.messages.size(), 1u);
}

TEST_F(ScanFolderTest, DropsExpandFoldersAndRefuseMissingPathsAndOtherTypesOnTheStatusLine) {
  const std::u16string before = shell.status;
  // missing.jpg has a convertible extension and is refused only because it does not exist. Dropped
  // paths are looked up on disk, while AddPaths judges by type alone.
  model.AddDroppedPaths({dir / u"notes.zip", dir / u"missing.jpg", dir / u"sub", dir / u"a.txt"});
  ExpectList({dir / u"a.txt", PathJoin(dir / u"sub", u"deep.jpg")});
  // The refused names come out sorted, not in the order they were dropped.
  EXPECT_EQ(shell.status, u"已忽略 2 个不支持的文件：missing.jpg、notes.zip");

  // A second drop of the same items adds nothing new.
  model.AddDroppedPaths({dir / u"A.TXT", dir / u"a.txt"});
  // Where case is folded, A.TXT is the listed a.txt; where it is not, no such file exists and it
  // is refused. The count stays 2 both ways.
  EXPECT_EQ(model.InputFiles().size(), 2u);

  // The dialog's "所有文件" gives any type: refused the same way, named up to three.
  shell.status = before;
  // All four refused files are counted but only the first three named, which keeps the status line
  // short.
  model.AddPaths({dir / u"b.jpg", u"1.exe", u"2.zip", u"3.dll", u"4.ini"});
  EXPECT_EQ(model.InputFiles().back(), dir / u"b.jpg");
  EXPECT_EQ(shell.status, u"已忽略 4 个不支持的文件：1.exe、2.zip、3.dll等");
  model.AddPaths({dir / u"C.PNG"});
  EXPECT_EQ(shell.status, u"已忽略 4 个不支持的文件：1.exe、2.zip、3.dll等") << "nothing refused: the line stays";
}

TEST_F(ScanFolderTest, ADropWithNothingUsableOnlySetsTheStatusLine) {
  List({u"kept.jpg"});
  const int refreshes = shell.refreshes;
  // One path does not exist and the folder holds only a zip. As nothing at all can be added, the
  // general text is shown in place of a count of refused files.
  model.AddDroppedPaths({dir / u"missing", dir / u"empty"});
  EXPECT_EQ(shell.status, kStatusNothingDropped);
  // An unchanged list must not be drawn again, since that could cost the user the selection or
  // scroll position.
  EXPECT_EQ(shell.refreshes, refreshes);
  ExpectList({u"kept.jpg"});
}

TEST_F(InputListTest, AddFilesAddsTheDialogsChoiceOrNothingWhenCancelled) {
  shell.filesChosen = false;
  model.AddFiles();
  ExpectList({});
  shell.filesChosen = true;
  // The dialog's files go through the same sorting as every other batch, so a.pdf is listed first
  // although it was chosen second.
  shell.chosenFiles = {u"x\\b.jpg", u"x\\a.pdf"};
  model.AddFiles();
  ExpectList({u"x\\a.pdf", u"x\\b.jpg"});
  EXPECT_TRUE(shell.messages.empty());
}

}  // namespace
