// The real main window, created as the program creates it, with its message
// boxes and dialogs answered by the test: every box is recorded (owner, text,
// caption, icon) and dismissed at once, so nothing ever waits for a person.
// With `idleWorker` set, a batch starts a thread that returns at once instead
// of the real worker, so the batch runs until the test ends it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "app/main_window_model.h"
#include "app/window_layout.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/main_window.h"
#include "gui/win32/window_identifiers.h"

struct ShownBox {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT icon;  // the MB_ICON* bits
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends WM_COMMAND as a control does: identifier in the low word,
  // notification code in the high word.
  void Command(int id, int notification = BN_CLICKED);
  std::vector<std::u16string> ListRows();   // the paths the rows stand for
  std::vector<std::u16string> ShownRows();  // the rows' texts, read back with LB_GETTEXT
  std::vector<int> ListSelection();
  void SelectRows(const std::vector<int>& rows);
  std::u16string StatusText();
  std::u16string ControlText(int id);
  // Starts a batch on one listed file that only the test ends.
  void EnterBusyState();
  HWND Main() const { return window->Handle(); }
  MainWindowModel& Model() { return window->Model(); }
  // Dispatches the thread's messages until `done` holds or `timeoutMs` passed;
  // `done` is asked again after every message.
  static bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);


 public:
  // Boxes shown so far; `onBox` runs while a box is "open".
  static std::vector<ShownBox> boxes;
  static std::function<void(const ShownBox&)> onBox;
  // The open-file and folder dialogs' answers.
  static std::function<BOOL(OPENFILENAMEW*)> openFileAnswer;
  static std::function<HRESULT(HWND owner, const wchar_t* title, IShellItem** chosen)> folderAnswer;
  // The DPI the window is told it shows at.
  static UINT dpi;
  static bool idleWorker;
  // Yes/No boxes answer this (IDNO unless a test says otherwise).
  static int yesNoAnswer;
  // Task dialogs (the result box) are recorded in `boxes` too, with their
  // custom buttons here, and answer `taskDialogAnswer`.
  static std::vector<std::vector<std::u16string>> taskDialogButtons;
  static int taskDialogAnswer;
  // ShellExecuteW's file and parameters, recorded and never run.
  struct ShellCall {
    std::u16string file, parameters;
  };
  static std::vector<ShellCall> shellCalls;
  // What the stand-in ShellExecuteW returns: above 32 (success) unless a
  // test makes it fail as a system without a handler does.
  static INT_PTR shellResult;

 protected:
  std::unique_ptr<MainWindow> window;
};

// Where the fixture's windows keep their settings, under HKEY_CURRENT_USER.
inline constexpr wchar_t kTestSettingsKey[] = L"Software\\Tolvex\\PDF Tools (tests)";

// The calls of the fixture's window: boxes, task dialogs, dialogs, shell
// execution and threads as above.
WindowSystemCalls TestSystemCalls();

// Fills the open-file buffer as the dialog does; `buffer` carries its embedded
// zeros and must end with the empty name that ends the list.
void FillOpenFileResult(OPENFILENAMEW* dialog, const std::wstring& buffer, WORD fileOffset);

// Writes a file of `bytes` (ASSERT-style helper returning success).
bool WriteTestFile(const std::u16string& path, const std::string& bytes);

// A small 24-bit BMP image of `width` x `height` pixels.
std::string SmallBmp(int width, int height);
