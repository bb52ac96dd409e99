// Following and stopping a batch in the real Win32 window: the progress
// control as the worker's messages arrive, the convert button as the cancel
// button, closing during a batch, and the result box's "打开输出文件夹",
// which reaches ShellExecuteW (recorded, never run).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/batch_progress.h"
#include "app/output_place.h"
#include "base/text.h"
#include "gui/win32/path_dialog.h"
#include "platform/win32/wide.h"
#include "owned_dialog.h"
#include "window_fixture.h"

namespace {

// WS_VISIBLE itself: the test's main window is never shown, so nothing in it
// counts as visible on screen.
bool Shown(HWND control) { return (GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

// Despite the name this sends, so the window has finished handling the message when the call
// returns and the next line can check the result. The tests never delete the payload: it is handed
// over with the message.
void Post(HWND window, UINT message, auto* payload) {
  SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(payload));
}

// Drives one batch by hand through start, progress, cancel and the final result. With the idle
// worker, every progress step comes from the messages sent below, so each state can be checked
// without timing.
TEST_F(WindowTest, TheBarAndTheButtonFollowTheWorkersMessagesThroughACancel) {
  HWND bar = window->ProgressBar();
  HWND button = GetDlgItem(Main(), IDC_CONVERT);
  ASSERT_EQ(bar, GetDlgItem(Main(), IDC_PROGRESS));
  EXPECT_FALSE(Shown(bar));
  EXPECT_EQ(GetWindow(button, GW_HWNDNEXT), bar);  // next after the convert button in Tab order

  idleWorker = true;
  Model().AddPaths({u"C:\\a.jpg", u"C:\\b.jpg", u"C:\\c.jpg"});
  Command(IDC_CONVERT);
  ASSERT_TRUE(Model().Busy());
  EXPECT_TRUE(Shown(bar));
  // PBM_GETRANGE returns the low limit for TRUE and the high limit for FALSE. Three listed files
  // therefore give a range of 0 to 3.
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 3);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(ControlText(IDC_CONVERT), u"取消");
  EXPECT_TRUE(IsWindowEnabled(button));

  Post(Main(), WM_APP_PROGRESS, new BatchProgress{2, 3, false});
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 2);
  Post(Main(), WM_APP_PROGRESS, new BatchProgress{3, 3, true});
  // The third field, true in this second message, is what switches the bar to the marquee style.
  // The first message had it false and moved the position to 2 instead.
  EXPECT_NE(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
  SendMessageW(Main(), WM_APP_PROGRESS, 0, 0);  // a null payload is ignored

  // The same command that started the batch now cancels it. The button is disabled afterwards, and
  // no question is asked, unlike when the window is closed.
  Command(IDC_CONVERT);
  EXPECT_TRUE(Model().CancelRequested());
  EXPECT_FALSE(IsWindowEnabled(button));
  EXPECT_TRUE(boxes.empty());

  // The text's first line becomes the box's caption. No output place was sent before it, so the
  // result takes the plain message box path.
  Post(Main(), WM_APP_JOB_DONE, new std::u16string(u"已取消\n已取消，未写出合并结果。"));
  EXPECT_FALSE(Shown(bar));
  EXPECT_EQ(GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE, 0);
  EXPECT_EQ(ControlText(IDC_CONVERT), u"一键转换为PDF(&C)");
  EXPECT_TRUE(IsWindowEnabled(button));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"已取消");
  EXPECT_TRUE(taskDialogButtons.empty());  // nothing placed: a plain box
}

// Closing a busy window is a two-step affair: the Yes answer only requests the cancel, and the
// window goes away when the job-done message arrives.
TEST_F(WindowTest, ClosingDuringABatchAnsweredYesClosesOnceTheWorkerStopped) {
  EnterBusyState();
  yesNoAnswer = IDYES;
  SendMessageW(Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(Main()));  // the worker has not stopped yet
  EXPECT_TRUE(Model().CancelRequested());
  SendMessageW(Main(), WM_CLOSE, 0, 0);  // asked once only
  EXPECT_EQ(boxes.size(), 1u);

  // This stands for the worker's last message. The window is destroyed while handling it, but the
  // MainWindow object lives on in the fixture, so its drop target and model can still be asked.
  Post(Main(), WM_APP_JOB_DONE, new std::u16string(u"已取消\n成功：0 个\n失败：0 个\n未处理：1 个"));
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(boxes.size(), 1u);  // no result box on the way out
  EXPECT_EQ(window->WindowDropTarget(), nullptr);
  EXPECT_FALSE(Model().Busy());
}

// Each row pairs an output place and the pressed button with the expected shell call. A path
// containing a quote would end the quoted /select argument early, so that row expects the plain
// folder to be opened instead.
TEST_F(WindowTest, TheResultBoxsSecondButtonOpensTheOutputPlace) {
  struct Case {
    const char* what;
    OutputPlace place;
    int answer;
    // Compared as an ending, without regard to ASCII case, so "\explorer.exe" matches whatever
    // directory comes before it.
    const char16_t* file;        // null: no shell call
    const char16_t* parameters;  // the recorded parameters
  } const cases[] = {
      {"a merged file is selected in explorer", {u"C:\\x\\", u"C:\\x\\合集_合并.pdf"}, IDC_RESULT_OPEN_FOLDER,
       u"\\explorer.exe", u"/select,\"C:\\x\\合集_合并.pdf\""},
      {"per-file outputs open their folder", {u"C:\\x\\", u""}, IDC_RESULT_OPEN_FOLDER, u"C:\\x\\", u""},
      {"a quote never reaches the parameters", {u"C:\\x\\", u"C:\\x\\a\" /x,\"b.pdf"}, IDC_RESULT_OPEN_FOLDER,
       u"C:\\x\\", u""},
      {"OK opens nothing", {u"C:\\x\\", u"C:\\x\\m.pdf"}, IDOK, nullptr, nullptr},
      {"the merged file in its viewer", {u"C:\\x\\", u"C:\\x\\合集_合并.pdf"}, IDC_RESULT_OPEN_PDF,
       u"C:\\x\\合集_合并.pdf", u""},
  };
  // All rows share one window, and SetUp runs once for the whole test, so the records must be
  // emptied for each row or the counts of 1 below would fail from the second row on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    taskDialogButtons.clear();
    shellCalls.clear();
    taskDialogAnswer = c.answer;
    EnterBusyState();
    // The place has to arrive before the job-done message, since the result box is shown and
    // answered while that one is handled.
    Post(Main(), WM_APP_OUTPUT_PLACE, new OutputPlace(c.place));
    Post(Main(), WM_APP_JOB_DONE, new std::u16string(u"合并完成\n已生成：\n" + c.place.selectedFile));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, Main());
    EXPECT_EQ(boxes[0].caption, u"合并完成");
    EXPECT_EQ(boxes[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
    ASSERT_EQ(taskDialogButtons.size(), 1u);
    // The PDF button is offered only when there is a single selected file to open.
    if (c.place.selectedFile.empty()) {
      EXPECT_EQ(taskDialogButtons[0], (std::vector<std::u16string>{u"打开输出文件夹"}));
    } else {
      EXPECT_EQ(taskDialogButtons[0], (std::vector<std::u16string>{u"打开输出文件夹", u"打开PDF"}));
    }
    if (!c.file) {
      EXPECT_TRUE(shellCalls.empty());
      continue;
    }
    ASSERT_EQ(shellCalls.size(), 1u);
    const std::u16string& file = shellCalls[0].file;
    const std::u16string want = c.file;
    // The length test must come first: with a shorter file the unsigned subtraction would wrap and
    // substr would throw.
    EXPECT_TRUE(file.size() >= want.size() && ToLowerAscii(file.substr(file.size() - want.size())) == ToLowerAscii(want))
        << Utf16ToUtf8(file);
    EXPECT_EQ(shellCalls[0].parameters, c.parameters);
    EXPECT_FALSE(Model().Busy());
  }
}

// Without a handler for folders or PDFs, the path comes in a box of its own,
// selected in a read-only edit box, ready to copy.
TEST_F(WindowTest, WhatCannotBeOpenedIsNamedInABox) {
  const OutputPlace place{u"C:\\x\\", u"C:\\x\\合集_合并.pdf"};
  struct Case {
    int answer;
    const char16_t *text, *path;
  } const cases[] = {
      {IDC_RESULT_OPEN_FOLDER, u"无法打开输出文件夹，它位于：", u"C:\\x\\"},
      {IDC_RESULT_OPEN_PDF, u"无法打开PDF文件，它位于：", u"C:\\x\\合集_合并.pdf"},
  };
  // SE_ERR_NOASSOC is 31, and ShellExecuteW reports success only with values above 32.
  shellResult = SE_ERR_NOASSOC;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    taskDialogAnswer = c.answer;
    shellCalls.clear();
    EnterBusyState();
    Post(Main(), WM_APP_OUTPUT_PLACE, new OutputPlace(place));
    std::u16string caption, text, path;
    bool readOnly = false;
    // Starting values that cannot pass by accident: the checks want 0 and the path's length, for
    // instance 0 and 5 for "C:\x\".
    DWORD selStart = 1, selEnd = 0;
    // The job-done call below does not return while the path dialog is open, so another thread
    // must read and dismiss it. It looks up to 200 times, 50 ms apart, about ten seconds in all.
    std::thread answer([&] {
      for (int i = 0; i < 200; ++i) {
        HWND dialog = FindOwnedDialog(Main());
        HWND edit = dialog ? GetDlgItem(dialog, IDC_PATH_DIALOG_PATH) : nullptr;
        if (edit) {
          wchar_t buffer[256] = {};
          GetWindowTextW(dialog, buffer, 256);
          caption = FromWide(buffer);
          GetDlgItemTextW(dialog, IDC_PATH_DIALOG_TEXT, buffer, 256);
          text = FromWide(buffer);
          GetWindowTextW(edit, buffer, 256);
          path = FromWide(buffer);
          readOnly = (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0;
          SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
          // Posted rather than sent, so the helper can finish without waiting for the dialog to
          // close.
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return;
        }
        Sleep(50);
      }
    });
    Post(Main(), WM_APP_JOB_DONE, new std::u16string(u"合并完成\n已生成：\n" + place.selectedFile));
    // The helper writes the captured variables, so they may be read only after the join.
    answer.join();
    EXPECT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(caption, u"提示");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(path, c.path);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, path.size());
    EXPECT_FALSE(Model().Busy());
  }
}

// The system's own task dialog (comctl32 6 under Wine), answered by a helper
// thread that reads and clicks its "打开输出文件夹" button.
TEST_F(WindowTest, TheSystemsTaskDialogCarriesTheOpenFolderButton) {
  // Only the task dialog is real here. The shell call is still recorded, so pressing the button
  // opens nothing.
  WindowSystemCalls calls = TestSystemCalls();
  calls.taskDialog = TaskDialogOrMessageBox;
  MainWindow real(calls);
  HWND main = real.Create(GetModuleHandleW(nullptr));
  ASSERT_NE(main, nullptr);
  // EnterBusyState works on the fixture's own window, so its steps are repeated here for the
  // second one.
  idleWorker = true;
  real.Model().AddPaths({u"C:\\x\\a.jpg"});
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_CONVERT, BN_CLICKED), 0);
  ASSERT_TRUE(real.Model().Busy());
  Post(main, WM_APP_OUTPUT_PLACE, new OutputPlace{u"C:\\x\\", u""});

  std::u16string buttonText;
  // Needed because the real task dialog blocks the main thread inside the job-done message until a
  // button is pressed.
  std::thread answer([&] {
    for (int i = 0; i < 200; ++i) {
      HWND dialog = FindOwnedDialog(main);
      HWND button = dialog ? GetDlgItem(dialog, IDC_RESULT_OPEN_FOLDER) : nullptr;
      if (button) {
        wchar_t text[64] = {};
        GetWindowTextW(button, text, 64);
        buttonText = FromWide(text);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESULT_OPEN_FOLDER, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return;
      }
      Sleep(50);
    }
  });
  Post(main, WM_APP_JOB_DONE, new std::u16string(u"转换完成\n全部转换成功，共 1 个文件。"));
  answer.join();
  EXPECT_EQ(buttonText, u"打开输出文件夹");
  ASSERT_EQ(shellCalls.size(), 1u);
  EXPECT_EQ(shellCalls[0].file, u"C:\\x\\");
  EXPECT_FALSE(real.Model().Busy());
}

}  // namespace
