// The window used from the keyboard: the focus at start and after a box,
// each shortcut, the access keys of the texts; and the two close-question
// and folder-dialog cases where the window used to fail a user.
#include <windows.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/win32/wide.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace {

using Rows = std::vector<std::u16string>;

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Model().AddPaths({u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg"});
  }
  bool Key(HWND focus, WPARAM key, bool control = false, bool shift = false, UINT message = WM_KEYDOWN) {
    return window->HandleShortcut(focus, message, key, control, shift);
  }
  HWND NameBox() { return GetDlgItem(Main(), IDC_MERGE_NAME); }
};

TEST_F(KeyboardTest, TheListHasTheFocusAtStartAndGetsItBackAfterABox) {
  ShowWindow(Main(), SW_SHOW);
  SetForegroundWindow(Main());
  EXPECT_EQ(GetFocus(), window->ListBox());

  // A box takes the focus while it shows; the name box has it again after.
  SetFocus(NameBox());
  onBox = [](const ShownBox& box) { SetFocus(box.owner); };
  Command(IDC_CLEAR_LIST);
  Command(IDC_CONVERT);  // nothing listed: says so in a box
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(GetFocus(), NameBox());
}

TEST_F(KeyboardTest, EachShortcutDoesItsCommand) {
  HWND list = window->ListBox();
  // Ctrl+A selects every row; Delete removes the selection.
  EXPECT_TRUE(Key(list, 'A', true));
  EXPECT_EQ(ListSelection(), (std::vector<int>{0, 1, 2, 3}));
  SelectRows({1, 2});
  EXPECT_TRUE(Key(list, VK_DELETE));
  EXPECT_EQ(ListRows(), (Rows{u"C:\\a.jpg", u"C:\\d.jpg"}));
  // Alt+Down and Alt+Up move the selection.
  SelectRows({0});
  EXPECT_TRUE(Key(list, VK_DOWN, false, false, WM_SYSKEYDOWN));
  EXPECT_EQ(ListRows(), (Rows{u"C:\\d.jpg", u"C:\\a.jpg"}));
  EXPECT_TRUE(Key(list, VK_UP, false, false, WM_SYSKEYDOWN));
  EXPECT_EQ(ListRows(), (Rows{u"C:\\a.jpg", u"C:\\d.jpg"}));
  // Delete and Ctrl+A belong to the list: in the name box they edit the name.
  EXPECT_FALSE(Key(NameBox(), VK_DELETE));
  EXPECT_FALSE(Key(NameBox(), 'A', true));
  EXPECT_EQ(ListRows().size(), 2u);

  // Ctrl+O adds files and Ctrl+Shift+O a folder, wherever the focus is.
  int filesAsked = 0, foldersAsked = 0;
  openFileAnswer = [&](OPENFILENAMEW*) { return ++filesAsked, FALSE; };
  folderAnswer = [&](HWND, const wchar_t*, IShellItem**) { return ++foldersAsked, E_ABORT; };
  EXPECT_TRUE(Key(NameBox(), 'O', true));
  EXPECT_TRUE(Key(list, 'O', true, true));
  EXPECT_EQ(filesAsked, 1);
  EXPECT_EQ(foldersAsked, 1);
  EXPECT_FALSE(Key(list, 'O'));  // O alone is the list's own search by letter

  // Enter in the name box starts the batch.
  idleWorker = true;
  EXPECT_FALSE(Key(list, VK_RETURN));
  EXPECT_FALSE(Model().Busy());
  EXPECT_TRUE(Key(NameBox(), VK_RETURN));
  EXPECT_TRUE(Model().Busy());
}

TEST_F(KeyboardTest, AccessKeysAreInTheTextsAndReachTheirControls) {
  struct Case {
    int id;
    const char16_t* text;
  } cases[] = {{IDC_ADD_FILES, u"添加文件(&A)"},     {IDC_ADD_FOLDER, u"添加文件夹(&F)"},
               {IDC_REMOVE_SELECTED, u"移除选中(&R)"}, {IDC_CLEAR_LIST, u"清空列表(&L)"},
               {IDC_MOVE_UP, u"上移(&U)"},           {IDC_MOVE_DOWN, u"下移(&D)"},
               {IDC_MOVE_TOP, u"置顶(&T)"},          {IDC_MOVE_BOTTOM, u"置底(&B)"},
               {IDC_OPTIONS, u"选项(&O)…"},          {IDC_MERGE, u"合并PDF(&M)"},
               {IDC_ENCRYPT_OUTPUT, u"加密输出(&E)"},  {IDC_MERGE_NAME_LABEL, u"合并文件名(&N)："},
               {IDC_CONVERT, u"一键转换为PDF(&C)"}};
  std::vector<char16_t> keys;
  for (const Case& c : cases) {
    EXPECT_EQ(ControlText(c.id), c.text);
    keys.push_back(c.text[std::u16string_view(c.text).find(u'&') + 1]);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "two controls share a key";

  // Alt+R goes to the remove button, as the dialog manager routes it.
  ShowWindow(Main(), SW_SHOW);
  SetForegroundWindow(Main());
  SelectRows({0});
  MSG msg{window->ListBox(), WM_SYSCHAR, 'r', 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(Main(), &msg));
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
  EXPECT_EQ(ListRows(), (Rows{u"C:\\b.jpg", u"C:\\c.jpg", u"C:\\d.jpg"}));
}

TEST_F(WindowTest, YesToTheCloseQuestionAfterTheBatchEndedCloses) {
  EnterBusyState();
  // The batch ends while the question is up; the answer comes after.
  yesNoAnswer = IDYES;
  onBox = [this](const ShownBox& box) {
    if (box.text == u"正在转换，是否取消并退出？")
      SendMessageW(Main(), WM_APP_JOB_DONE, 0, reinterpret_cast<LPARAM>(new std::u16string(u"转换完成\n好")));
  };
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Model().Busy());
  EXPECT_FALSE(IsWindow(Main()));
}

// The real message box, so that there is one to withdraw.
int WINAPI SystemMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  WindowTest::boxes.push_back({owner, FromWide(text), FromWide(caption), type & MB_ICONMASK});
  return MessageBoxW(owner, text, caption, type);
}

bool gaveUp = false;
void CALLBACK GiveUp(HWND, UINT, UINT_PTR timer, DWORD) {
  // The box was not withdrawn: close it so the test ends and fails.
  KillTimer(nullptr, timer);
  gaveUp = true;
  if (HWND box = FindWindowW(L"#32770", L"提示")) PostMessageW(box, WM_COMMAND, IDNO, 0);
}

TEST_F(WindowTest, TheCloseQuestionIsWithdrawnWhenTheBatchEnds) {
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  window.reset();
  WindowSystemCalls calls = TestSystemCalls();
  calls.messageBox = SystemMessageBox;
  window = std::make_unique<MainWindow>(calls);
  ASSERT_NE(window->Create(GetModuleHandleW(nullptr)), nullptr);
  ShowWindow(Main(), SW_SHOW);
  EnterBusyState();

  gaveUp = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 8000, GiveUp);
  // Delivered by the box's own loop while it shows.
  PostMessageW(Main(), WM_APP_JOB_DONE, 0, reinterpret_cast<LPARAM>(new std::u16string(u"转换完成\n好")));
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(gaveUp);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, u"正在转换，是否取消并退出？");
  EXPECT_FALSE(FindWindowW(L"#32770", L"提示"));
  EXPECT_FALSE(Model().Busy());
  EXPECT_TRUE(IsWindow(Main()));  // withdrawn as 否: the window stays
  EXPECT_EQ(boxes.back().caption, u"转换完成");
}

// The item the folder dialog hands back for a folder, standing in for the
// shell's: Wine's shell parses no path longer than MAX_PATH, Windows' does.
class FolderItem final : public IShellItem {
 public:
  explicit FolderItem(std::u16string path) : path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IShellItem) return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return *out = this, S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void** out) override {
    return *out = nullptr, E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetParent(IShellItem** out) override { return *out = nullptr, E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN kind, LPWSTR* name) override {
    *name = nullptr;
    if (kind != SIGDN_FILESYSPATH) return E_NOTIMPL;
    const std::size_t bytes = (path_.size() + 1) * sizeof(wchar_t);
    *name = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*name, path_.c_str(), bytes);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF* out) override { return *out = 0, E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int* out) override { return *out = 0, E_NOTIMPL; }

 private:
  std::u16string path_;
  ULONG references_ = 1;
};

TEST_F(WindowTest, AFolderDeeperThanMaxPathListsItsFiles) {
  TempDir dir;
  // Folders of 61 characters each until the path passes 300 (each name well
  // under the 255 bytes a Linux file name may have, where Wine keeps it).
  std::u16string folder = dir.path().substr(0, dir.path().size() - 1);
  while (folder.size() <= 300) {
    folder += u"\\" + std::u16string(60, u'd') + u"深";
    ASSERT_TRUE(platform::CreateFolder(folder)) << folder.size();
  }
  for (const char16_t* name : {u"甲.jpg", u"乙.pdf", u"丙.zip"}) ASSERT_TRUE(WriteTestFile(folder + u"\\" + name, "x"));
  folderAnswer = [&](HWND, const wchar_t*, IShellItem** chosen) { return *chosen = new FolderItem(folder), S_OK; };
  Command(IDC_ADD_FOLDER);
  Rows listed = ListRows();
  std::sort(listed.begin(), listed.end());
  Rows expected{folder + u"\\乙.pdf", folder + u"\\甲.jpg"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(boxes.empty());  // no "该文件夹中没有可转换的文件"
}

}  // namespace
