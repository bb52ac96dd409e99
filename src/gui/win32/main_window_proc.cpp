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
  // Messages sent before WM_NCCREATE find no object yet. WM_NCCREATE itself also needs the default
  // handling, which sets the window title.
  if (!self || message == WM_NCCREATE) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(window, message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Build(window);
      return 0;
    case WM_CLOSE: {
      askingToClose_ = true;
      const bool close = model_.HandleCloseRequest();
      askingToClose_ = false;
      if (close) {
        RevokeDropTargets();
        DestroyWindow(window);
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The focus leaves with the window (a box, another program) and comes
      // back to the control that had it; the list has it at first.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : listBox_);
      }
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) LayOutControls();
      return 0;
    case WM_GETMINMAXINFO: {
      const SIZE minimum = OuterSize(MinimumClientPixels());
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NOTIFY: {
      auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (tip->hdr.code != TTN_GETDISPINFOW) break;
      if (tip->hdr.hwndFrom == listTip_) {
        tipText_ = tipRow_ >= 0 && tipRow_ < static_cast<int>(listedPaths_.size())
                       ? listedPaths_[static_cast<std::size_t>(tipRow_)]
                       : std::u16string();
      } else {
        HWND line = reinterpret_cast<HWND>(tip->hdr.idFrom);
        tipText_.assign(static_cast<std::size_t>(GetWindowTextLengthW(line)) + 1, u'\0');
        GetWindowTextW(line, reinterpret_cast<wchar_t*>(tipText_.data()), static_cast<int>(tipText_.size()));
        tipText_.resize(tipText_.size() - 1);
      }
      tip->lpszText = reinterpret_cast<wchar_t*>(tipText_.data());
      return 0;
    }
    case WM_DESTROY:
      SavePlacement();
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
      // The question about cancelling has no batch left to cancel.
      if (askingToClose_) WithdrawCloseQuestion();
      model_.OnJobDone(TakePayload<std::u16string>(lParam).get());  // a null payload still ends the batch
      return 0;
    case WM_APP_PASSWORD:
      if (auto exchange = TakePayload<std::shared_ptr<PasswordExchange>>(lParam)) model_.OnPasswordRequest(*exchange);
      return 0;
    case WM_APP_FILES_DROPPED:
      if (std::unique_ptr<DroppedPaths> paths = TakePayload<DroppedPaths>(lParam))
        model_.AddDroppedPaths(std::move(*paths), static_cast<int>(wParam) - 1);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

struct BoxSearch {
  HWND owner;
  HWND found = nullptr;
};

BOOL CALLBACK FindOwnedBox(HWND candidate, LPARAM search) {
  auto* s = reinterpret_cast<BoxSearch*>(search);
  wchar_t name[16] = {};
  GetClassNameW(candidate, name, 16);
  if (GetWindow(candidate, GW_OWNER) == s->owner && lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(candidate)) {
    s->found = candidate;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool MainWindow::WithdrawCloseQuestion() {
  BoxSearch search{window_};
  EnumThreadWindows(GetCurrentThreadId(), FindOwnedBox, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  // As if 否 were chosen: the window stays, the result box follows.
  PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  return true;
}
