// The window's own keys and the list's subclass: shortcuts that no control
// gives by itself, and the row under the pointer for the list's tip.
#include "gui/win32/main_window.h"

#include "gui/win32/window_identifiers.h"

bool MainWindow::HandleShortcut(HWND focus, UINT message, WPARAM key, bool control, bool shift) {
  if (!window_ || (focus != window_ && !IsChild(window_, focus))) return false;
  if (message == WM_KEYDOWN && control && key == 'O') {
    model_.Run(shift ? Command::AddFolder : Command::AddFiles);
    return true;
  }
  if (focus == listBox_) {
    if (message == WM_KEYDOWN && key == VK_DELETE && !control && !shift) {
      model_.Run(Command::RemoveSelected);
      return true;
    }
    if (message == WM_KEYDOWN && control && key == 'A') {
      SendMessageW(listBox_, LB_SETSEL, TRUE, -1);
      return true;
    }
    // Alt with a key comes as a system key.
    if (message == WM_SYSKEYDOWN && (key == VK_UP || key == VK_DOWN)) {
      model_.Run(key == VK_UP ? Command::MoveUp : Command::MoveDown);
      return true;
    }
  }
  if (focus == GetDlgItem(window_, IDC_MERGE_NAME) && message == WM_KEYDOWN && key == VK_RETURN) {
    model_.Run(Command::Convert);
    return true;
  }
  return false;
}

LRESULT CALLBACK MainWindow::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  if (message == WM_MOUSEMOVE) self->OnListMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &MainWindow::ListProc, 0);
  return DefSubclassProc(list, message, wParam, lParam);
}

void MainWindow::OnListMouseMove(POINT at) {
  const LRESULT hit = SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  // The high word says the point is below the last row.
  const int row = HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
  if (row == tipRow_) return;
  tipRow_ = row;
  // The tip asks for its text again (TTN_GETDISPINFOW) and hides on no row.
  if (listTip_) SendMessageW(listTip_, row < 0 ? TTM_POP : TTM_UPDATE, 0, 0);
}
