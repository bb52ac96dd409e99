// The program around the window: the whole start-up, message loop and
// clean-up of RunMainWindow, its failure exit, and a window whose drop
// targets cannot be registered. These run without the per-test window.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_layout.h"
#include "gui/win32/main_window.h"
#include "gui/win32/window_arguments.h"
#include "gui/win32/window_identifiers.h"
#include "platform/fs.h"
#include "platform/win32/wide.h"
#include "support/temp_dir.h"

namespace {

struct Box {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT icon;
};
std::vector<Box> g_boxes;

int WINAPI RecordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  g_boxes.push_back({owner, FromWide(text), FromWide(caption), type & MB_ICONMASK});
  return IDOK;
}

std::u16string StatusText(const MainWindow& window) {
  wchar_t text[512] = {};
  GetWindowTextW(window.StatusLine(), text, 512);
  return FromWide(text);
}

// The system's calls, except that message boxes are recorded.
WindowSystemCalls RecordingCalls() {
  WindowSystemCalls calls;
  calls.messageBox = RecordBox;
  return calls;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { g_boxes.clear(); }
};

TEST_F(ProgramTest, AClassThatCannotBeRegisteredEndsWithExitCode1) {
  // The test environment registered TolvexPdfToolsWnd already.
  MainWindow window(RecordingCalls());
  EXPECT_EQ(window.Run(GetModuleHandleW(nullptr), SW_HIDE), 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].owner, nullptr);
  EXPECT_EQ(g_boxes[0].text, u"窗口注册失败。");
  EXPECT_EQ(g_boxes[0].caption, u"Tolvex PDF工具");
  EXPECT_EQ(g_boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
}

// Runs on a timer inside RunMainWindow's own loop: reads the status line,
// checks that posted application messages pass the loop, then closes the
// window. (Tab navigation needs an active window, which Xvfb without a window
// manager does not give reliably, so it is not checked here.)
struct LoopProbe {
  const MainWindow* window = nullptr;
  int ticks = 0;
  std::u16string status;
  std::u16string afterPost;
};
LoopProbe g_probe;

void CALLBACK ProbeTick(HWND, UINT, UINT_PTR timer, DWORD) {
  switch (++g_probe.ticks) {
    case 1:
      g_probe.status = StatusText(*g_probe.window);
      PostMessageW(g_probe.window->Handle(), WM_APP_STATUS, 0, reinterpret_cast<LPARAM>(new std::u16string(u"经过消息循环")));
      break;
    case 2:
      g_probe.afterPost = StatusText(*g_probe.window);
      PostMessageW(g_probe.window->Handle(), WM_CLOSE, 0, 0);
      KillTimer(nullptr, timer);
      break;
  }
}

TEST_F(ProgramTest, RunMainWindowLoopsUntilClosedAndCleansUp) {
  ASSERT_TRUE(UnregisterClassW(reinterpret_cast<const wchar_t*>(kWindowClassName), GetModuleHandleW(nullptr)));
  MainWindow window(RecordingCalls());
  g_probe = {};
  g_probe.window = &window;
  SetTimer(nullptr, 0, 200, ProbeTick);
  EXPECT_EQ(window.Run(GetModuleHandleW(nullptr), SW_SHOW), 0);
  EXPECT_EQ(g_probe.ticks, 2);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(IsWindow(window.Handle()));

  // The status line shows the elevation warning exactly when the token says
  // the process is elevated (Wine's default user usually is).
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size));
  CloseHandle(token);
  EXPECT_EQ(g_probe.status, elevation.TokenIsElevated ? kStatusElevated : kInitialStatusText);

  EXPECT_EQ(g_probe.afterPost, u"经过消息循环");

  // After the loop the GDI objects are gone.
  EXPECT_EQ(window.ListBrush(), nullptr);
  EXPECT_EQ(window.HighlightBrush(), nullptr);
  EXPECT_EQ(window.Font(), nullptr);
  EXPECT_EQ(window.WindowDropTarget(), nullptr);
  EXPECT_EQ(window.ListDropTarget(), nullptr);
}

TEST(WindowArguments, TheCommandLinesPathsAreMadeAbsolute) {
  const std::vector<std::u16string> paths =
      PathsOfCommandLine(L"\"C:\\Program Files\\TolvexPdfTools.exe\" \"C:\\扫描 件\\1.jpg\" rel\\a.docx \"\"");
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"C:\\扫描 件\\1.jpg", platform::AbsolutePath(u"rel\\a.docx")}));
  EXPECT_TRUE(PathsOfCommandLine(L"TolvexPdfTools.exe").empty());
}

void CALLBACK CloseTick(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostMessageW(g_probe.window->Handle(), WM_CLOSE, 0, 0);
}

// Dropped on the program or sent to it: the arguments are listed as a drop
// of them, whatever is not convertible left out.
TEST_F(ProgramTest, TheArgumentsAreListedAtStart) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"b.jpg", "x"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"skip.zip", "x"));
  ASSERT_TRUE(UnregisterClassW(reinterpret_cast<const wchar_t*>(kWindowClassName), GetModuleHandleW(nullptr)));
  MainWindow window(RecordingCalls());
  g_probe = {};
  g_probe.window = &window;
  SetTimer(nullptr, 0, 200, CloseTick);
  EXPECT_EQ(window.Run(GetModuleHandleW(nullptr), SW_HIDE, {dir / u"skip.zip", dir / u"b.jpg"}), 0);
  EXPECT_EQ(window.Model().InputFiles(), std::vector<std::u16string>{dir / u"b.jpg"});
}

DWORD WINAPI CreateWithoutOle(void* result) {
  // This thread never initialises OLE, so neither drop target can register.
  auto* seen = static_cast<std::u16string*>(result);
  MainWindow window(RecordingCalls());
  HWND handle = window.Create(GetModuleHandleW(nullptr));
  if (!handle) return 1;
  *seen = StatusText(window);
  const bool bothNull = !window.WindowDropTarget() && !window.ListDropTarget();
  DestroyWindow(handle);
  return bothNull ? 0 : 2;
}

TEST_F(ProgramTest, DropRegistrationFailureIsShownOnTheStatusLine) {
  std::u16string seen;
  HANDLE thread = CreateThread(nullptr, 0, CreateWithoutOle, &seen, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(seen, kStatusDropRegistrationFailed);
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
