// The real TolvexPdfToolsWnd driven through its messages: creation and layout,
// every button, the dialogs, drops, the list colours, the application
// messages and the refusal to close while busy.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_outcome.h"
#include "base/text.h"
#include "fake_data_object.h"
#include "platform/fs.h"
#include "gui/win32/drop_target.h"
#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {

using Rows = std::vector<std::u16string>;

// The buffer starts zeroed, so a failed GetClassNameW yields an empty string. A class name of more
// than 63 characters would come back cut short.
std::u16string ClassNameOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return FromWide(name);
}

TEST_F(WindowTest, CreationBuildsTheWindowAndEveryControl) {
  const LONG_PTR style = GetWindowLongPtrW(Main(), GWL_STYLE);
  const LONG_PTR frame = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
  // Comparing with the whole mask demands every bit; a non-zero test would pass with a single one
  // of them set.
  EXPECT_EQ(style & frame, frame);  // resized and maximised as any window
  EXPECT_EQ(GetClassLongPtrW(Main(), GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(ClassNameOf(Main()), kWindowClassName);
  wchar_t title[64] = {};
  GetWindowTextW(Main(), title, 64);
  EXPECT_EQ(FromWide(title), kWindowTitle);

  // Each row of kControls is compared with the live child that carries its identifier, so a row
  // added to the table is checked here without new code.
  for (const ControlLayout& control : kControls) {
    SCOPED_TRACE(static_cast<int>(control.id));
    const int id = ControlIdentifier(control.id);
    HWND child = GetDlgItem(Main(), id);
    ASSERT_NE(child, nullptr);
    // Both names are folded because window class names ignore case: the system may report "Button"
    // for a control created as "BUTTON".
    EXPECT_EQ(ToLowerAscii(ClassNameOf(child)), ToLowerAscii(ControlClassName(control.kind)));
    EXPECT_EQ(ControlText(id), control.text);
    const LONG_PTR childStyle = GetWindowLongPtrW(child, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(child, GWL_EXSTYLE);
    // The table's own style flags and the Win32 bits are different sets of numbers, so each side
    // is reduced to a bool before comparing.
    EXPECT_EQ((childStyle & WS_TABSTOP) != 0, (control.styles & kStyleTabStop) != 0);
    EXPECT_EQ((exStyle & WS_EX_CLIENTEDGE) != 0, (control.styles & kStyleClientEdge) != 0);
    // The sense is reversed here: the table marks what starts hidden, Windows marks what is
    // visible. The style bit is read rather than IsWindowVisible, which would also depend on the
    // parent being shown.
    EXPECT_EQ((childStyle & WS_VISIBLE) != 0, (control.styles & kStyleStartsHidden) == 0);
    // A progress bar draws no text; it keeps no font.
    if (control.kind != ControlKind::ProgressBar) {
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), window->Font());
    }
  }
  const LONG_PTR listStyle = GetWindowLongPtrW(window->ListBox(), GWL_STYLE);
  // WS_VSCROLL and WS_HSCROLL come and go as the list box shows or hides its
  // bars, so only the list box's own styles are checked.
  const LONG_PTR listBits = LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL;
  EXPECT_EQ(listStyle & listBits, listBits);
  EXPECT_EQ(listStyle & (LBS_SORT | LBS_NOTIFY), 0);
  // Button types are numbers in the low bits and not separate flags, so the type is masked out and
  // compared for equality. Testing for the BS_AUTOCHECKBOX bits alone would also accept other
  // types that contain them.
  EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(Main(), IDC_MERGE), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(IsDlgButtonChecked(Main(), IDC_MERGE), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_NE(GetWindowLongPtrW(GetDlgItem(Main(), IDC_MERGE_NAME), GWL_STYLE) & ES_AUTOHSCROLL, 0);
  EXPECT_EQ(window->ListBox(), GetDlgItem(Main(), IDC_FILE_LIST));
  EXPECT_EQ(window->StatusLine(), GetDlgItem(Main(), IDC_STATUS));

  // Both drop targets are registered: a second registration is refused.
  ASSERT_NE(window->WindowDropTarget(), nullptr);
  ASSERT_NE(window->ListDropTarget(), nullptr);
  EXPECT_EQ(StatusText(), kInitialStatusText);
  // RegisterDragDrop needs a real target to get as far as the duplicate check; a null one would be
  // refused for another reason. The refused calls keep no reference, so the Release below gives up
  // the one held since creation.
  TolvexDropTarget* probe = new TolvexDropTarget(Main(), nullptr, nullptr);
  EXPECT_EQ(RegisterDragDrop(Main(), probe), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisterDragDrop(window->ListBox(), probe), DRAGDROP_E_ALREADYREGISTERED);
  probe->Release();
}

TEST_F(WindowTest, CreateButtonMakesATabStopPushButtonWithTheFont) {
  HWND button = window->CreateButton(4242, L"试验", 5, 6, 70, 20);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(GetDlgCtrlID(button), 4242);
  const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP), WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);
  // WS_EX_NOPARENTNOTIFY is masked away, so it may be present or not; any other extended style,
  // such as a client edge, fails the check.
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), window->Font());
}

TEST_F(WindowTest, AddFilesReadsTheDialogAndSortsEachBatch) {
  // The structure is copied shallowly and its title is read after the dialog call has returned, so
  // the title text must outlive that call. The filter is copied out while the dialog is still
  // open.
  OPENFILENAMEW seen{};
  std::wstring filter;
  openFileAnswer = [&](OPENFILENAMEW* dialog) {
    seen = *dialog;
    // A dialog filter is a run of null-terminated strings closed by an empty one. Each terminator
    // becomes a bar, which gives one string that can be compared and printed.
    for (const wchar_t* p = dialog->lpstrFilter; *p; p += wcslen(p) + 1) filter += std::wstring(p) + L"|";
    // Text already in lpstrFile would be taken as the initial file name, so the whole buffer has
    // to arrive zeroed.
    EXPECT_TRUE(std::all_of(dialog->lpstrFile, dialog->lpstrFile + dialog->nMaxFile, [](wchar_t c) { return c == 0; }));
    // The explicit length of 25 keeps the embedded nulls, where construction from the bare literal
    // would stop after the folder. The folder fills places 0 to 3 and a null place 4, so the first
    // name begins at offset 5.
    FillOpenFileResult(dialog, std::wstring(L"C:\\x\0b.jpg\0A.png\0a.jpg\0\0", 25), 5);
    return TRUE;
  };
  Command(IDC_ADD_FILES);
  // The names come in the order b.jpg, A.png, a.jpg and leave sorted without regard to case: a.jpg
  // precedes A.png because j comes before p. An ordinal sort would put the capital A first.
  EXPECT_EQ(ListRows(), (Rows{u"C:\\x\\a.jpg", u"C:\\x\\A.png", u"C:\\x\\b.jpg"}));
  EXPECT_EQ(ShownRows(), (Rows{u"a.jpg — C:\\x", u"A.png — C:\\x", u"b.jpg — C:\\x"}));
  EXPECT_EQ(seen.hwndOwner, Main());
  EXPECT_EQ(seen.nMaxFile, 65536u);
  EXPECT_EQ(seen.nFilterIndex, 1u);
  EXPECT_EQ(FromWide(seen.lpstrTitle), u"选择要转换的文件");
  EXPECT_EQ(seen.Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST |
                                            OFN_HIDEREADONLY | OFN_ENABLESIZING));
  EXPECT_EQ(filter,
            L"支持的文件|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.doc;*.docx;*.rtf;*.txt;*.wps;*.xls;*.xlsx;*.xlsm;*.csv;*.et;*.ppt;*.pptx;*.dps;*.ofd;*.pdf|"
            L"图片文件|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif|Word文件|*.doc;*.docx;*.rtf;*.txt;*.wps|"
            L"Excel文件|*.xls;*.xlsx;*.xlsm;*.csv;*.et|PPT文件|*.ppt;*.pptx;*.dps|OFD文件|*.ofd|PDF文件|*.pdf|所有文件|*.*|");

  // The offset marks where the first file name begins. With several files the character before it
  // is a null that ends the folder; with one file it is a backslash inside the full path.
  // C:\X\B.JPG thus has offset 5, just like the batch above, yet means a single path.
  struct Case {
    const char* what;
    std::wstring buffer;
    WORD offset;
    Rows expected;
  };
  const Case cases[] = {
      {"several in the root C:\\ go behind, each joined without a doubled backslash",
       std::wstring(L"C:\\\0z.pdf\0c.docx\0\0", 18), 4,
       {u"C:\\x\\a.jpg", u"C:\\x\\A.png", u"C:\\x\\b.jpg", u"C:\\c.docx", u"C:\\z.pdf"}},
      {"one file: the whole path; a case-folded duplicate adds nothing",
       std::wstring(L"C:\\X\\B.JPG\0\0", 12), 5,
       {u"C:\\x\\a.jpg", u"C:\\x\\A.png", u"C:\\x\\b.jpg", u"C:\\c.docx", u"C:\\z.pdf"}},
      {"one file with a Chinese name", std::wstring(L"D:\\资料\\报告.docx\0\0", 15), 6,
       {u"C:\\x\\a.jpg", u"C:\\x\\A.png", u"C:\\x\\b.jpg", u"C:\\c.docx", u"C:\\z.pdf", u"D:\\资料\\报告.docx"}},
  };
  // The cases share one list and must run in this order: each expected value includes the rows
  // left by those before it. In the first, z.pdf and c.docx are sorted between themselves and put
  // behind the three existing rows, not merged among them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openFileAnswer = [&](OPENFILENAMEW* dialog) {
      FillOpenFileResult(dialog, c.buffer, c.offset);
      return TRUE;
    };
    Command(IDC_ADD_FILES);
    EXPECT_EQ(ListRows(), c.expected);
  }

  // Returning FALSE without filling the buffer is how the dialog reports a cancel; the six rows
  // must stay and no box may appear.
  openFileAnswer = [](OPENFILENAMEW*) { return FALSE; };  // cancelled
  Command(IDC_ADD_FILES);
  EXPECT_EQ(ListRows().size(), 6u);
  EXPECT_TRUE(boxes.empty());
}

class FolderTest : public WindowTest {
 protected:
  // The folder mixes four convertible files, one of them with a capital extension, with the traps:
  // notes.zip has an unsupported type, sub\deep.jpg lies one level too deep, and empty holds
  // nothing. The files are written out of order so that a sorted result proves something.
  void SetUp() override {
    WindowTest::SetUp();
    for (const char16_t* name : {u"b.jpg", u"a.PDF", u"c.txt", u"notes.zip", u"图.png"})
      ASSERT_TRUE(WriteTestFile(dir / name, "x"));
    ASSERT_TRUE(platform::CreateFolder(dir / u"sub"));
    ASSERT_TRUE(WriteTestFile(dir / u"sub\\deep.jpg", "x"));
    ASSERT_TRUE(platform::CreateFolder(dir / u"empty"));
  }
  // The folder dialog's answer: a shell item for `path`.
  static HRESULT ItemFor(const std::u16string& path, IShellItem** chosen) {
    // Parsing succeeds just for an item that exists, so the folder must have been created first.
    // The caller receives the new reference through `chosen`.
    return SHCreateItemFromParsingName(WidePtr(path), nullptr, IID_PPV_ARGS(chosen));
  }
  // The temporary path ends in a separator, which is cut off here to give the folder's plain name;
  // the tests add a backslash again when they build the expected rows.
  std::u16string Folder() const { return dir.path().substr(0, dir.path().size() - 1); }

  TempDir dir;
};

TEST_F(FolderTest, AddFolderTakesOnlyConvertibleFilesOneLevelDeep) {
  HWND owner = nullptr;
  std::u16string title;
  folderAnswer = [&](HWND o, const wchar_t* t, IShellItem** chosen) {
    owner = o;
    title = FromWide(t);
    return ItemFor(Folder(), chosen);
  };
  Command(IDC_ADD_FOLDER);
  EXPECT_EQ(owner, Main());
  EXPECT_EQ(title, u"选择文件夹（只取其中可转换的文件）");
  const std::u16string f = Folder() + u"\\";
  EXPECT_EQ(ListRows(), (Rows{f + u"a.PDF", f + u"b.jpg", f + u"c.txt", f + u"图.png"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FolderTest, AFolderWithNothingConvertibleIsReported) {
  // The folder exists but holds no files, so the dialog succeeds and the box comes from the empty
  // search result.
  folderAnswer = [&](HWND, const wchar_t*, IShellItem** chosen) { return ItemFor(dir / u"empty", chosen); };
  Command(IDC_ADD_FOLDER);
  EXPECT_TRUE(ListRows().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, Main());
  EXPECT_EQ(boxes[0].text, u"该文件夹中没有可转换的文件。");
  EXPECT_EQ(boxes[0].caption, u"提示");
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONINFORMATION));

  // A cancelled dialog is silent: the count stays at the one box shown above, although nothing was
  // added this time either.
  folderAnswer = [](HWND, const wchar_t*, IShellItem**) { return HRESULT_FROM_WIN32(ERROR_CANCELLED); };
  Command(IDC_ADD_FOLDER);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ListRows().empty());
}

TEST_F(FolderTest, DroppedItemsAreExpandedAndAdded) {
  // The paths travel on the heap and the test does not free them: the pointer goes with the posted
  // message. The loop then dispatches this one kind of message for the main window, so the drop
  // has been handled when the lambda returns and no unrelated message has run.
  auto drop = [this](DroppedPaths paths) {
    PostMessageW(Main(), WM_APP_FILES_DROPPED, 0, reinterpret_cast<LPARAM>(new DroppedPaths(std::move(paths))));
    MSG msg;
    while (PeekMessageW(&msg, Main(), WM_APP_FILES_DROPPED, WM_APP_FILES_DROPPED, PM_REMOVE)) DispatchMessageW(&msg);
  };
  const std::u16string f = Folder() + u"\\";

  // Missing paths and folders without convertible files: nothing usable.
  drop({dir / u"missing.jpg", dir / u"empty"});
  EXPECT_TRUE(ListRows().empty());
  EXPECT_EQ(StatusText(), kStatusNothingDropped);

  // A marker replaces the status left by the first drop, so the text checked below must come from
  // the second.
  SetWindowTextW(window->StatusLine(), L"before");
  // Refused items are named in sorted order, not in the order dropped. The folder contains
  // notes.zip as well, but the reported count stays at 2, so the copy found by expanding the
  // folder adds nothing to it.
  drop({dir / u"notes.zip", dir / u"missing.pdf", Folder()});
  EXPECT_EQ(ListRows(), (Rows{f + u"a.PDF", f + u"b.jpg", f + u"c.txt", f + u"图.png"}));
  // What cannot be converted is refused, and named.
  EXPECT_EQ(StatusText(), u"已忽略 2 个不支持的文件：missing.pdf、notes.zip");

  SendMessageW(Main(), WM_APP_FILES_DROPPED, 0, 0);  // a null payload is ignored
  EXPECT_EQ(ListRows().size(), 4u);
  EXPECT_TRUE(boxes.empty());
}

// Selections are zero-based row numbers: `selected` applies before the command,
// `expectedSelection` to the rows as they stand afterwards.
struct MoveCase {
  const char* what;
  int command;
  std::vector<int> selected;
  Rows expectedOrder;
  std::vector<int> expectedSelection;
};

class SelectionTest : public WindowTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectionTest, ReordersAndKeepsTheSelection) {
  const MoveCase& c = GetParam();
  // The paths go straight into the model and need not exist on disk. The assertion that follows
  // proves the list box has taken them up before any row is selected.
  Model().AddPaths({u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"});
  ASSERT_EQ(ListRows(), (Rows{u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}));
  SelectRows(c.selected);
  Command(c.command);
  EXPECT_EQ(ListRows(), c.expectedOrder);
  // The model and the list box each report the order, and both are compared, since a move applied
  // to one alone would convert files in another order than the one shown.
  EXPECT_EQ(Model().InputFiles(), c.expectedOrder);
  EXPECT_EQ(ListSelection(), c.expectedSelection);
}

// Selected rows keep their order among themselves. Down {0,2} on a b c d e swaps a with b and c
// with d, giving b a d c e with rows 1 and 3 selected; top {1,3} lifts b and d together, giving b
// d a c e with rows 0 and 1 selected.
const MoveCase kMoveCases[] = {
    {"up {0,2}: the run at row 0 stays, row 2 passes row 1", IDC_MOVE_UP, {0, 2},
     {u"C:\\a.jpg", u"C:\\c.jpg", u"C:\\b.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}, {0, 1}},
    {"up {0,1}: a run at the top stays", IDC_MOVE_UP, {0, 1},
     {u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}, {0, 1}},
    {"down {0,2}", IDC_MOVE_DOWN, {0, 2}, {u"C:\\b.jpg", u"C:\\a.jpg", u"C:\\d.jpg", u"C:\\c.jpg", u"C:\\e.jpg"}, {1, 3}},
    {"down the last row changes nothing", IDC_MOVE_DOWN, {4},
     {u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}, {4}},
    {"top {1,3}", IDC_MOVE_TOP, {1, 3}, {u"C:\\b.jpg", u"C:\\d.jpg", u"C:\\a.jpg", u"C:\\c.jpg", u"C:\\e.jpg"}, {0, 1}},
    {"bottom {1,3}", IDC_MOVE_BOTTOM, {1, 3}, {u"C:\\a.jpg", u"C:\\c.jpg", u"C:\\e.jpg", u"C:\\b.jpg", u"C:\\d.jpg"}, {3, 4}},
    {"move with nothing selected does nothing", IDC_MOVE_TOP, {},
     {u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}, {}},
    {"remove {1,3}: nothing selected afterwards", IDC_REMOVE_SELECTED, {1, 3}, {u"C:\\a.jpg", u"C:\\c.jpg", u"C:\\e.jpg"}, {}},
    {"remove with nothing selected does nothing", IDC_REMOVE_SELECTED, {},
     {u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg", u"C:\\e.jpg"}, {}},
    {"clear", IDC_CLEAR_LIST, {2}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Commands, SelectionTest, ::testing::ValuesIn(kMoveCases));

TEST_F(WindowTest, ControlsWithoutACommandDoNothing) {
  Model().AddPaths({u"C:\\a.jpg"});
  SetWindowTextW(window->StatusLine(), L"unchanged");
  // Both notifications are sent for each identifier, so neither typing in the name box nor ticking
  // the merge box may act by itself. The marker in the status line would reveal a stray write.
  for (int id : {IDC_MERGE, IDC_MERGE_NAME_LABEL, IDC_MERGE_NAME, IDC_STATUS, 4711}) {
    Command(id, EN_CHANGE);
    Command(id, BN_CLICKED);
  }
  EXPECT_EQ(ListRows(), (Rows{u"C:\\a.jpg"}));
  EXPECT_EQ(StatusText(), u"unchanged");
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(Model().Busy());

  Command(IDC_CLEAR_LIST);
  Command(IDC_CLEAR_LIST);  // clearing an empty list keeps it empty
  EXPECT_TRUE(ListRows().empty());
}

TEST_F(WindowTest, ConvertWithAnEmptyListWarns) {
  Command(IDC_CONVERT);
  // ASSERT stops the test here when no box was shown; the lines below would otherwise index an
  // empty vector.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, Main());
  EXPECT_EQ(boxes[0].text, u"请先添加需要转换的文件！");
  EXPECT_EQ(boxes[0].caption, u"提示");
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_FALSE(Model().Busy());
  EXPECT_EQ(window->WorkerThread(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));
}

// Merging, a name the rule refuses is named in a warning at once, before any
// worker starts; unticked, the name is not looked at.
TEST_F(WindowTest, ABadMergeNameIsRefusedBeforeAnythingStarts) {
  Model().AddPaths({u"C:\\x\\a.jpg"});
  CheckDlgButton(Main(), IDC_MERGE, BST_CHECKED);
  // The order of the rules shows in the three spaces: that name also ends in a space, yet it must
  // be reported as empty. A device name is refused in any case and with an extension, as com3.txt
  // shows.
  const struct {
    const wchar_t* name;
    const char16_t* text;
  } cases[] = {
      {L"a/b", u"合并文件名不能包含下列字符：\\ / : * ? \" < > |"},
      {L"报告?", u"合并文件名不能包含下列字符：\\ / : * ? \" < > |"},
      {L"   ", u"合并文件名不能为空。"},
      {L"com3.txt", u"合并文件名不能是系统保留的设备名（CON、PRN、AUX、NUL、COM1–COM9、LPT1–LPT9）。"},
      {L"结果.", u"合并文件名不能以点或空格结尾。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(FromWide(c.name)));
    boxes.clear();
    SetDlgItemTextW(Main(), IDC_MERGE_NAME, c.name);
    Command(IDC_CONVERT);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, Main());
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, u"提示");
    EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_FALSE(Model().Busy());
    EXPECT_EQ(window->WorkerThread(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));
  }

  // Unticked, the same name starts the batch.
  boxes.clear();
  // This is set ahead of the command because the batch starts inside it; the batch is still busy
  // when the checks below run.
  idleWorker = true;
  SetDlgItemTextW(Main(), IDC_MERGE_NAME, L"a/b");
  CheckDlgButton(Main(), IDC_MERGE, BST_UNCHECKED);
  Command(IDC_CONVERT);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Model().Busy());
}

TEST_F(WindowTest, ListBackgroundFollowsTheDropHighlight) {
  // The message carries a device context as the system's own would. The handler answers twice,
  // with the brush for the empty area and the background colour set on the context for the text,
  // and the two must agree or rows would stand out from the list.
  HDC dc = GetDC(window->ListBox());
  auto colourMessage = [&] {
    return reinterpret_cast<HBRUSH>(
        SendMessageW(Main(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window->ListBox())));
  };
  EXPECT_EQ(colourMessage(), window->ListBrush());
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));

  // A file list hovering over the list box's registered target lights it up.
  FakeData files(CF_HDROP, DropFilesBlock({L"C:\\a.jpg"}));
  // The effect is passed both ways: it enters with what the source allows and leaves with what the
  // target accepts. The later text drag reuses the variable, which must then have become
  // DROPEFFECT_NONE.
  DWORD effect = DROPEFFECT_COPY;
  ASSERT_NE(window->ListDropTarget(), nullptr);
  window->ListDropTarget()->DragEnter(&files, 0, POINTL{20, 80}, &effect);
  EXPECT_TRUE(Model().DropHighlight());
  EXPECT_EQ(colourMessage(), window->HighlightBrush());
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 200));
  window->ListDropTarget()->DragLeave();
  EXPECT_EQ(colourMessage(), window->ListBrush());
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));

  // Text is refused and leaves the list white.
  FakeData text(CF_UNICODETEXT, std::string("a\0\0\0", 4));
  window->WindowDropTarget()->DragEnter(&text, 0, POINTL{5, 5}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(colourMessage(), window->ListBrush());
  window->WindowDropTarget()->DragLeave();
  ReleaseDC(window->ListBox(), dc);

  // Reading the colours back from the brushes ties the handles compared above to the colours set
  // on the device context.
  LOGBRUSH brush{};
  GetObjectW(window->HighlightBrush(), sizeof(brush), &brush);
  EXPECT_EQ(brush.lbColor, RGB(255, 255, 200));
  GetObjectW(window->ListBrush(), sizeof(brush), &brush);
  EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
}

TEST_F(WindowTest, StatusMessagesSetTheLineAndANullOneIsIgnored) {
  // A posted message waits until the queue is pumped, hence the bounded pump. The text is compared
  // once more afterwards, so a timeout fails with the actual status shown.
  PostMessageW(Main(), WM_APP_STATUS, 0, reinterpret_cast<LPARAM>(new std::u16string(u"正在转换 (1/3)：a.jpg")));
  PumpUntil([this] { return StatusText() == u"正在转换 (1/3)：a.jpg"; }, 2000);
  EXPECT_EQ(StatusText(), u"正在转换 (1/3)：a.jpg");
  SendMessageW(Main(), WM_APP_STATUS, 0, 0);
  EXPECT_EQ(StatusText(), u"正在转换 (1/3)：a.jpg");
}

struct JobDoneCase {
  const char* what;
  const char16_t* payload;  // null: no payload
  const char16_t* caption;  // null: no box expected
  const char16_t* text;
};

TEST_F(WindowTest, JobDoneShowsTheResultAndEndsTheBatch) {
  const JobDoneCase cases[] = {
      {"caption and body", u"转换完成\n全部转换成功，共 2 个文件。", u"转换完成", u"全部转换成功，共 2 个文件。"},
      {"no line feed: caption 完成, the whole payload is the text", u"只有正文", u"完成", u"只有正文"},
      {"split at the first line feed only", u"部分转换失败\n成功：1 个\n失败：1 个\n", u"部分转换失败",
       u"成功：1 个\n失败：1 个\n"},
      {"nothing converted: a failure, with the warning icon", u"转换失败\n成功：0 个\n失败：1 个\n", u"转换失败",
       u"成功：0 个\n失败：1 个\n"},
      {"an empty caption", u"\nbody", u"", u"body"},
      {"a null payload still ends the batch", nullptr, nullptr, nullptr},
  };
  for (const JobDoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    // Each round has to enter the busy state anew, because the job-done message of the round
    // before ended it.
    EnterBusyState();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));  // as the cancel button
    EXPECT_EQ(StatusText(), u"正在处理，请稍候...");
    bool busyWhileShown = false;
    // The hook runs while the box is being shown, the one moment at which the busy state can be
    // seen before the batch ends.
    onBox = [&](const ShownBox&) { busyWhileShown = Model().Busy(); };
    SendMessageW(Main(), WM_APP_JOB_DONE, 0, c.payload ? reinterpret_cast<LPARAM>(new std::u16string(c.payload)) : 0);
    if (c.caption) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].owner, Main());
      EXPECT_EQ(boxes[0].caption, c.caption);
      EXPECT_EQ(boxes[0].text, c.text);
      EXPECT_EQ(boxes[0].icon, static_cast<UINT>(IsFailureCaption(c.caption) ? MB_ICONWARNING : MB_ICONINFORMATION));
      EXPECT_TRUE(busyWhileShown);  // still running until the box is dismissed
      EXPECT_EQ(StatusText(), u"就绪");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_FALSE(Model().Busy());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Main(), IDC_CONVERT)));
    EXPECT_EQ(window->WorkerThread(), nullptr);
  }
}

TEST_F(WindowTest, ClosingAsksWhileBusyAndIsRefusedWhileTheResultBoxIsOpen) {
  EnterBusyState();
  // A refused close must leave everything as it was: no cancel request is set and the drop targets
  // stay registered.
  SendMessageW(Main(), WM_CLOSE, 0, 0);  // answered No
  EXPECT_TRUE(IsWindow(Main()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, Main());
  EXPECT_EQ(boxes[0].text, u"正在转换，是否取消并退出？");
  EXPECT_EQ(boxes[0].caption, u"提示");
  EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONQUESTION));
  EXPECT_FALSE(Model().CancelRequested());
  EXPECT_NE(window->WindowDropTarget(), nullptr);  // nothing was revoked

  // While the result box is up, a close request is refused as well.
  onBox = [this](const ShownBox& box) {
    if (box.caption == u"转换完成") SendMessageW(Main(), WM_CLOSE, 0, 0);
  };
  SendMessageW(Main(), WM_APP_JOB_DONE, 0, reinterpret_cast<LPARAM>(new std::u16string(u"转换完成\n好")));
  EXPECT_TRUE(IsWindow(Main()));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, u"正在转换，请稍候...");

  // Idle again: closing revokes both targets and destroys the window.
  onBox = nullptr;
  // The window object outlives its handle, so its drop targets can still be queried after the
  // window is gone.
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(window->WindowDropTarget(), nullptr);
  EXPECT_EQ(window->ListDropTarget(), nullptr);
  window->RevokeDropTargets();  // a second time is harmless
  MSG msg;
  // WM_QUIT belongs to the thread and not to a window, hence the null handle. Removing it also
  // keeps it from ending the message loop of a later test on this thread.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
