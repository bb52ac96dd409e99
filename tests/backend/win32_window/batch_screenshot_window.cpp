// The real Win32 window in the middle of a batch, for
// docs/window-windows-batch.png (scripts/screenshot_windows.sh --batch): the
// batch is started by the convert button as usual, only its worker thread
// returns at once, and the worker's messages for the third of five files are
// sent to the window as the real worker posts them.
#include <windows.h>
#include <ole2.h>

#include <string>

#include "app/batch_progress.h"
#include "gui/win32/main_window.h"
#include "gui/win32/window_identifiers.h"

namespace {

DWORD WINAPI ReturnAtOnce(void*) { return 0; }

HANDLE WINAPI HeldWorker(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE, LPVOID,
                         DWORD flags, LPDWORD id) {
  return CreateThread(security, stack, ReturnAtOnce, nullptr, flags, id);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  OleInitialize(nullptr);
  WindowSystemCalls calls;
  calls.createThread = HeldWorker;
  MainWindow window(calls);
  if (!RegisterMainWindowClass(instance) || !window.Create(instance)) return 1;
  HWND main = window.Handle();
  window.Model().AddPaths({u"C:\\Users\\li\\Documents\\2026年度报告.docx", u"C:\\Users\\li\\Pictures\\01-照片.jpg",
                           u"C:\\Users\\li\\Pictures\\02-logo.png", u"C:\\Users\\li\\Downloads\\合同扫描件.pdf",
                           u"C:\\Users\\li\\Documents\\项目汇报.pptx"});
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_CONVERT, BN_CLICKED), 0);
  SendMessageW(main, WM_APP_STATUS, 0, reinterpret_cast<LPARAM>(new std::u16string(u"正在转换 (3/5)：2026年度报告.docx")));
  SendMessageW(main, WM_APP_PROGRESS, 0, reinterpret_cast<LPARAM>(new BatchProgress{2, 5, false}));
  ShowWindow(main, showCommand);
  UpdateWindow(main);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  OleUninitialize();
  return 0;
}
