#include "gui/win32/main_window.h"

#include "app/conversion_job.h"
#include "app/window_layout.h"
#include "gui/win32/drop_target.h"
#include "gui/win32/window_identifiers.h"

MainWindow::MainWindow(WindowSystemCalls calls) : calls_(calls) {
  sink_.status = [this](std::u16string text) {
    // The window frees a delivered text; a failed post has freed it already.
    PostOwnedPayload(window_, WM_APP_STATUS, new std::u16string(std::move(text)));
  };
  sink_.progress = [this](BatchProgress progress) {
    PostOwnedPayload(window_, WM_APP_PROGRESS, new BatchProgress(progress));
  };
  sink_.outputPlace = [this](OutputPlace place) {
    PostOwnedPayload(window_, WM_APP_OUTPUT_PLACE, new OutputPlace(std::move(place)));
  };
  sink_.jobDone = [this](std::u16string text) {
    PostOwnedPayload(window_, WM_APP_JOB_DONE, new std::u16string(std::move(text)));
  };
  // A batch of many small files would otherwise post a message and repaint
  // the status line and the bar per file.
  sink_ = CoalescedSink(std::move(sink_), calls.statusInterval);
  sink_.askPassword = AskThroughWindow([this](std::shared_ptr<PasswordExchange> exchange) {
    auto* payload = new std::shared_ptr<PasswordExchange>(exchange);
    if (!window_ || !PostMessageW(window_, WM_APP_PASSWORD, 0, reinterpret_cast<LPARAM>(payload))) {
      delete payload;
      exchange->Answer({});  // nobody will ask: the file is skipped
    }
  });
}

MainWindow::~MainWindow() {
  if (window_ && IsWindow(window_)) {
    RevokeDropTargets();
    DestroyWindow(window_);
  }
  FinishWorker();
  DeleteGdiObjects();
}

void MainWindow::DeleteGdiObjects() {
  if (listBrush_) DeleteObject(listBrush_);
  if (highlightBrush_) DeleteObject(highlightBrush_);
  if (uiFont_) DeleteObject(uiFont_);  // a stock font ignores this
  listBrush_ = highlightBrush_ = nullptr;
  uiFont_ = nullptr;
}

int MainWindow::Run(HINSTANCE instance, int showCommand, const std::vector<std::u16string>& paths) {
  auto startupError = [this](const char16_t* text) {
    calls_.messageBox(nullptr, reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(kWindowTitle),
                      MB_OK | MB_ICONERROR);
    DeleteGdiObjects();
    return 1;
  };
  if (!RegisterMainWindowClass(instance)) return startupError(kTextRegisterFailed);
  if (!Create(instance)) return startupError(kTextCreateFailed);
  RestorePlacement();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  if (listBox_) SetFocus(listBox_);
  WarnWhenElevated();
  // Listed as a drop of them would be (dropped on the program, sent to it).
  if (!paths.empty()) model_.AddDroppedPaths(paths);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
        HandleShortcut(msg.hwnd, msg.message, msg.wParam, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0))
      continue;
    // The question's keys (Tab, Enter, Esc) go to it while it shows.
    if (passwordDialog_ && IsDialogMessageW(passwordDialog_, &msg)) continue;
    // Tab and Shift+Tab move between the tab-stop controls.
    if (!IsDialogMessageW(window_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DeleteGdiObjects();
  return 0;
}

int RunMainWindow(HINSTANCE instance, int showCommand, const std::vector<std::u16string>& paths) {
  MainWindow window;
  return window.Run(instance, showCommand, paths);
}
