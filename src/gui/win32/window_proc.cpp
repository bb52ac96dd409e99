/*
 * Receives the main window's messages and hands them to the portable window code or to the
 * creation and clean-up helpers. Application messages carry a heap payload in lParam, which is
 * adopted here and freed once its handler returns.
 */
#include "gui/win32/main_window.h"

#include <memory>
#include <string>

#include "app/input_list.h"
#include "app/window.h"
#include "app/window_layout.h"
#include "gui/win32/drop_target.h"
#include "gui/win32/window_shell_win32.h"

namespace {

// The layout's colours are 0x00BBGGRR values, the layout of a COLORREF.
COLORREF ToColorRef(std::uint32_t colour) { return static_cast<COLORREF>(colour); }

// The payload of an application message; the window procedure owns it.
template <typename T>
std::unique_ptr<T> TakePayload(LPARAM lParam) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lParam));
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // CreateWindowExW has not returned yet, so the handle is stored here for code that runs
      // during creation.
      g_mainWnd = window;
      InstallWin32WindowShell();
      BuildMainWindow(window);
      return 0;
    case WM_CLOSE:
      if (HandleCloseRequest()) {
        RevokeDropTargets(window);
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      // Covers a window destroyed without WM_CLOSE; after a normal close the targets are already
      // null.
      RevokeDropTargets(window);
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      RouteCommand(LOWORD(wParam));
      return 0;
    case WM_CTLCOLORLISTBOX: {
      const std::uint32_t colour = ListBackgroundColour();
      SetBkColor(reinterpret_cast<HDC>(wParam), ToColorRef(colour));
      // The brush fills the box and SetBkColor the area behind the text, so both follow the same
      // colour.
      return reinterpret_cast<LRESULT>(colour == kHighlightColour ? g_highlightBrush : g_listBrush);
    }
    case WM_APP_STATUS:
      OnStatusText(TakePayload<std::u16string>(lParam).get());
      return 0;
    case WM_APP_JOB_DONE:
      OnJobDone(TakePayload<std::u16string>(lParam).get());  // a null payload still ends the batch
      return 0;
    case WM_APP_FILES_DROPPED:
      if (std::unique_ptr<DroppedPaths> paths = TakePayload<DroppedPaths>(lParam)) AddDroppedPaths(std::move(*paths));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
