/*
 * Runs the window from start to finish. The font comes first because the controls take it during
 * window creation, and the GDI objects are deleted after the message loop, when no control needs
 * them. A failed start shows a message box and returns 1.
 */
#include "gui/win32/main_window.h"

#include "app/window_layout.h"

namespace {

void ShowStartupError(const char16_t* text) {
  g_messageBox(nullptr, reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(kWindowTitle),
               MB_OK | MB_ICONERROR);
}

void DeleteGdiObjects() {
  if (g_listBrush) DeleteObject(g_listBrush);
  if (g_highlightBrush) DeleteObject(g_highlightBrush);
  if (g_uiFont) DeleteObject(g_uiFont);  // a stock font ignores this
  g_listBrush = g_highlightBrush = nullptr;
  g_uiFont = nullptr;
}

}  // namespace

int RunMainWindow(HINSTANCE instance, int showCommand) {
  g_uiFont = CreateUiFont();
  if (!RegisterMainWindowClass(instance)) {
    ShowStartupError(kTextRegisterFailed);
    DeleteGdiObjects();
    return 1;
  }
  if (!CreateMainWindow(instance)) {
    ShowStartupError(kTextCreateFailed);
    DeleteGdiObjects();
    return 1;
  }
  ShowWindow(g_mainWnd, showCommand);
  UpdateWindow(g_mainWnd);
  WarnWhenElevated();

  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; either ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab move between the tab-stop controls.
    if (!IsDialogMessageW(g_mainWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DeleteGdiObjects();
  return 0;
}
