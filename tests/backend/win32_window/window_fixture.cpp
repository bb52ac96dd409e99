#include "window_fixture.h"

#include <ole2.h>

#include "platform/fs.h"
#include "platform/win32/wide.h"

std::vector<ShownBox> WindowTest::boxes;
std::function<void(const ShownBox&)> WindowTest::onBox;
std::function<BOOL(OPENFILENAMEW*)> WindowTest::openFileAnswer;
std::function<HRESULT(HWND, const wchar_t*, IShellItem**)> WindowTest::folderAnswer;
UINT WindowTest::dpi = 96;
bool WindowTest::idleWorker = false;
int WindowTest::yesNoAnswer = IDNO;
std::vector<std::vector<std::u16string>> WindowTest::taskDialogButtons;
int WindowTest::taskDialogAnswer = IDOK;
std::vector<WindowTest::ShellCall> WindowTest::shellCalls;
INT_PTR WindowTest::shellResult = 42;

namespace {

// MB_ICONMASK and MB_TYPEMASK pick separate bits out of the type: MB_YESNO | MB_ICONWARNING is
// 0x34, giving icon 0x30 and type 4. Only a Yes/No box gets the test's answer.
int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  ShownBox box{owner, FromWide(text), FromWide(caption), type & MB_ICONMASK};
  // Recorded before the hook runs, so a hook already finds its own box in the list.
  WindowTest::boxes.push_back(box);
  if (WindowTest::onBox) {
    // Copy first: the hook may replace itself.
    std::function<void(const ShownBox&)> hook = WindowTest::onBox;
    hook(box);
  }
  return (type & MB_TYPEMASK) == MB_YESNO ? WindowTest::yesNoAnswer : IDOK;
}

// Records into the same list as RecordBox, so tests check captions and texts alike for both kinds,
// while the button lists tell them apart.
HRESULT WINAPI RecordTaskDialog(const TASKDIALOGCONFIG* config, int* button, int*, BOOL*) {
  std::vector<std::u16string> custom;
  for (UINT i = 0; i < config->cButtons; ++i) custom.push_back(FromWide(config->pButtons[i].pszButtonText));
  // An extra entry makes a comparison with the expected button texts fail when the common buttons
  // are anything but OK alone.
  if (config->dwCommonButtons != TDCBF_OK_BUTTON) custom.push_back(u"<not OK alone>");
  WindowTest::taskDialogButtons.push_back(custom);
  // Task dialog icons are resource pointers, so they are translated to the MB_ICON bits that
  // ShownBox holds. Any other icon is recorded as 0.
  const UINT icon = config->pszMainIcon == TD_INFORMATION_ICON ? MB_ICONINFORMATION
                    : config->pszMainIcon == TD_WARNING_ICON   ? MB_ICONWARNING
                                                               : 0;
  ShownBox box{config->hwndParent, FromWide(config->pszContent), FromWide(config->pszWindowTitle), icon};
  WindowTest::boxes.push_back(box);
  if (WindowTest::onBox) {
    std::function<void(const ShownBox&)> hook = WindowTest::onBox;
    hook(box);
  }
  *button = WindowTest::taskDialogAnswer;
  return S_OK;
}

// The result is a number dressed as a handle, as with the real function, so a test can choose
// success or an error code through shellResult.
HINSTANCE WINAPI RecordShellExecute(HWND, LPCWSTR, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT) {
  WindowTest::shellCalls.push_back({FromWide(file), FromWide(parameters)});
  return reinterpret_cast<HINSTANCE>(WindowTest::shellResult);
}

// Without an answer set, FALSE is what the real dialog returns when the user cancels.
BOOL WINAPI AnswerOpenFile(OPENFILENAMEW* dialog) {
  return WindowTest::openFileAnswer ? WindowTest::openFileAnswer(dialog) : FALSE;
}

HRESULT AnswerFolder(HWND owner, const wchar_t* title, IShellItem** chosen) {
  return WindowTest::folderAnswer ? WindowTest::folderAnswer(owner, title, chosen) : E_ABORT;
}

UINT AnswerDpi(HWND) { return WindowTest::dpi; }

DWORD WINAPI ReturnAtOnce(void*) { return 0; }

HANDLE WINAPI StartThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE routine,
                          LPVOID parameter, DWORD flags, LPDWORD id) {
  // The caller still gets a real thread handle, but its routine never runs and no worker messages
  // come, which leaves the batch busy until a test sends the job-done message.
  if (WindowTest::idleWorker) return CreateThread(security, stack, ReturnAtOnce, nullptr, flags, id);
  return CreateThread(security, stack, routine, parameter, flags, id);
}

// OLE (drag-and-drop registration) and the window class, once per run, as
// the entry point sets them up.
class WindowEnvironment : public ::testing::Environment {
 public:
  // Drag-and-drop registration needs OLE initialised on the thread that creates the window, which
  // here is the thread running the tests.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
  }
  void TearDown() override { OleUninitialize(); }
};

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// Keeps messages left by one window from reaching the next test's pumping.
void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // each destroyed window posts one
    DispatchMessageW(&msg);
  }
}

}  // namespace

WindowSystemCalls TestSystemCalls() {
  WindowSystemCalls calls;
  calls.messageBox = RecordBox;
  calls.getOpenFileName = AnswerOpenFile;
  calls.pickFolder = AnswerFolder;
  calls.windowDpi = AnswerDpi;
  calls.createThread = StartThread;
  calls.taskDialog = RecordTaskDialog;
  calls.shellExecute = RecordShellExecute;
  calls.statusInterval = std::chrono::milliseconds(0);  // the tests follow every file
  calls.settingsKey = kTestSettingsKey;  // never the user's own
  return calls;
}

void WindowTest::SetUp() {
  boxes.clear();
  onBox = nullptr;
  openFileAnswer = nullptr;
  folderAnswer = nullptr;
  dpi = 96;
  idleWorker = false;
  // Clears a placement saved by an earlier test before the window is created. The error returned
  // when there is none is of no interest.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kTestSettingsKey, L"WindowPlacement");
  yesNoAnswer = IDNO;
  taskDialogButtons.clear();
  taskDialogAnswer = IDOK;
  shellCalls.clear();
  shellResult = 42;
  window = std::make_unique<MainWindow>(TestSystemCalls());
  ASSERT_NE(window->Create(GetModuleHandleW(nullptr)), nullptr);
  DrainMessages();
}

void WindowTest::TearDown() {
  // First of all, since a hook may refer to locals of the test body that has just ended.
  onBox = nullptr;
  // Closing a busy window would ask a Yes/No question, so the batch is ended first. The null
  // payload carries no result text.
  if (Model().Busy()) SendMessageW(Main(), WM_APP_JOB_DONE, 0, 0);  // a batch left running ends here
  // A test may have closed the window itself, or SetUp may have failed before there was one.
  if (Main() && IsWindow(Main())) SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(window->WindowDropTarget(), nullptr);
  EXPECT_EQ(window->ListDropTarget(), nullptr);
  DrainMessages();
  window.reset();
}

void WindowTest::EnterBusyState() {
  idleWorker = true;
  Model().AddPaths({u"C:\\a.jpg"});
  Command(IDC_CONVERT);
  // A failed ASSERT leaves only this helper, not the calling test.
  ASSERT_TRUE(Model().Busy());
}

void WindowTest::Command(int id, int notification) {
  SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

std::vector<std::u16string> WindowTest::ListRows() {
  // One shown row per listed path.
  EXPECT_EQ(SendMessageW(window->ListBox(), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(window->ListedPaths().size()));
  return window->ListedPaths();
}

std::vector<std::u16string> WindowTest::ShownRows() {
  std::vector<std::u16string> rows;
  const LRESULT count = SendMessageW(window->ListBox(), LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(window->ListBox(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN does not count the terminating zero that LB_GETTEXT writes, hence the extra
    // character.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window->ListBox(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    rows.push_back(FromWide(text.c_str()));
  }
  return rows;
}

std::vector<int> WindowTest::ListSelection() {
  const LRESULT count = SendMessageW(window->ListBox(), LB_GETSELCOUNT, 0, 0);
  // LB_GETSELCOUNT gives -1 on an error, which is treated like an empty selection.
  std::vector<int> rows(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0)
    SendMessageW(window->ListBox(), LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  return rows;
}

void WindowTest::SelectRows(const std::vector<int>& rows) {
  // Row -1 means every row, so earlier selections do not add to the new ones. LB_SETSEL sends no
  // LBN_SELCHANGE; a test that needs the handler must send that notification itself.
  SendMessageW(window->ListBox(), LB_SETSEL, FALSE, -1);
  for (int row : rows) SendMessageW(window->ListBox(), LB_SETSEL, TRUE, row);
}

std::u16string WindowTest::StatusText() {
  wchar_t text[1024] = {};
  GetWindowTextW(window->StatusLine(), text, 1024);
  return FromWide(text);
}

std::u16string WindowTest::ControlText(int id) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(Main(), id, text, 1024);
  return FromWide(text);
}

bool WindowTest::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    // Wakes after 50 ms even without a message, so a condition changed by another thread is
    // noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      DispatchMessageW(&msg);
      // Returning here leaves later messages in the queue.
      if (done()) return true;  // looked at after every message
    }
  }
  return true;
}

void FillOpenFileResult(OPENFILENAMEW* dialog, const std::wstring& buffer, WORD fileOffset) {
  // nMaxFile counts characters. On failure the function returns with the dialog's buffer
  // untouched.
  ASSERT_LE(buffer.size(), dialog->nMaxFile);
  std::copy(buffer.begin(), buffer.end(), dialog->lpstrFile);
  // Index of the first file name: for "C:\x", a zero and "a.jpg" it is 5.
  dialog->nFileOffset = fileOffset;
}

bool WriteTestFile(const std::u16string& path, const std::string& bytes) {
  return platform::WriteWholeFile(path, bytes);
}

std::string SmallBmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: a width of 2 needs 6 bytes and takes 8, a
  // width of 3 needs 9 and takes 12.
  const int rowBytes = (width * 3 + 3) & ~3;
  const int imageBytes = rowBytes * height;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;  // "BM"
  // The headers take 14 and 40 bytes, so pixels start at 54. A 2 x 2 image has 16 pixel bytes and
  // a file size of 70.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(imageBytes);
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A positive height means rows are stored bottom-up, so y = 0 below is the lowest row.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(imageBytes);
  std::string bmp(reinterpret_cast<const char*>(&file), sizeof(file));
  bmp.append(reinterpret_cast<const char*>(&info), sizeof(info));
  for (int y = 0; y < height; ++y) {
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
      // The byte wraps from x = 7 on, where 280 becomes 24; green does so from y = 5.
      row[static_cast<std::size_t>(x * 3)] = static_cast<char>(40 * x);        // blue
      row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<char>(60 * y);    // green
      row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<char>(200);       // red
    }
    bmp += row;
  }
  return bmp;
}
