#include "gui/win32/main_window.h"

#include <memory>
#include <string>

#include "app/window_layout.h"
#include "gui/win32/colour_ref.h"
#include "gui/win32/drop_target.h"
#include "gui/win32/window_identifiers.h"

namespace {

// The payload of an application message; the window procedure owns it.
template <typename T>
std::unique_ptr<T> TakePayload(LPARAM lParam) {
  return std::unique_ptr<T>(reinterpret_cast<T*>(lParam));
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || message == WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(window, message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Build(window);
      return 0;
    case WM_CLOSE:
      if (model_.HandleCloseRequest()) {
        RevokeDropTargets();
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      RevokeDropTargets();
      PostQuitMessage(0);
      return 0;
    case WM_COMMAND:
      // The notification code plays no part; controls without a command do nothing.
      if (std::optional<ControlId> control = ControlIdOf(LOWORD(wParam)))
        if (std::optional<Command> command = CommandOf(*control)) model_.Run(*command);
      return 0;
    case WM_CTLCOLORLISTBOX: {
      const Colour colour = model_.ListBackgroundColour();
      SetBkColor(reinterpret_cast<HDC>(wParam), ToColorRef(colour));
      return reinterpret_cast<LRESULT>(colour == kHighlightColour ? highlightBrush_ : listBrush_);
    }
    case WM_APP_STATUS:
      model_.OnStatusText(TakePayload<std::u16string>(lParam).get());
      return 0;
    case WM_APP_PROGRESS:
      if (std::unique_ptr<BatchProgress> progress = TakePayload<BatchProgress>(lParam)) model_.OnProgress(*progress);
      return 0;
    case WM_APP_OUTPUT_PLACE:
      if (std::unique_ptr<OutputPlace> place = TakePayload<OutputPlace>(lParam))
        model_.OnOutputPlace(std::move(*place));
      return 0;
    case WM_APP_JOB_DONE:
      model_.OnJobDone(TakePayload<std::u16string>(lParam).get());  // a null payload still ends the batch
      return 0;
    case WM_APP_PASSWORD:
      if (auto exchange = TakePayload<std::shared_ptr<PasswordExchange>>(lParam)) model_.OnPasswordRequest(*exchange);
      return 0;
    case WM_APP_FILES_DROPPED:
      if (std::unique_ptr<DroppedPaths> paths = TakePayload<DroppedPaths>(lParam))
        model_.AddDroppedPaths(std::move(*paths));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
