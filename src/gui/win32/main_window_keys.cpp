// The window's own keys and the list's subclass: shortcuts that no control
// gives by itself, the row under the pointer for the list's tip, and rows
// dragged to a new place inside the list with a line where they will land.
#include "gui/win32/main_window.h"

#include <algorithm>
#include <cstdlib>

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
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE:
      self->OnListMouseMove(at);
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (self->OnListMouse(message, wParam, at)) return 0;
      break;
    case WM_CAPTURECHANGED:
      if (self->dragPending_ && reinterpret_cast<HWND>(lParam) != list) {
        self->dragPending_ = self->dragging_ = false;
        InvalidateRect(list, nullptr, TRUE);
      }
      break;
    case WM_PAINT: {
      const LRESULT painted = DefSubclassProc(list, message, wParam, lParam);
      self->DrawDropLine();
      return painted;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, &MainWindow::ListProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

int MainWindow::DropBeforeAt(POINT at) const {
  const int count = ListRowCount();
  const LRESULT hit = SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  if (HIWORD(hit) || count == 0) return at.y < 0 ? 0 : count;
  const int row = static_cast<int>(LOWORD(hit));
  RECT r{};
  SendMessageW(listBox_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // The lower half of a row drops after it.
  return at.y >= (r.top + r.bottom) / 2 ? row + 1 : row;
}

int MainWindow::ListDropRowAt(POINTL screen) const {
  POINT at{screen.x, screen.y};
  if (!listBox_ || !ScreenToClient(listBox_, &at)) return -1;
  RECT client{};
  GetClientRect(listBox_, &client);
  if (!PtInRect(&client, at)) return -1;
  const int row = DropBeforeAt(at);
  return row < ListRowCount() ? row : -1;
}

bool MainWindow::OnListMouse(UINT message, WPARAM keys, POINT at) {
  if (message == WM_LBUTTONDOWN) {
    const LRESULT hit = SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
    const int row = static_cast<int>(LOWORD(hit));
    // Shift and Ctrl clicks, and presses off the selection, are the list's.
    if (HIWORD(hit) || (keys & (MK_SHIFT | MK_CONTROL)) || model_.Busy() ||
        SendMessageW(listBox_, LB_GETSEL, static_cast<WPARAM>(row), 0) <= 0)
      return false;
    dragPending_ = true;
    dragging_ = false;
    dragStart_ = at;
    pressRow_ = row;
    SetFocus(listBox_);
    SetCapture(listBox_);
    return true;
  }
  if (!dragPending_) return false;
  if (message == WM_MOUSEMOVE) {
    if (!dragging_ && (std::abs(at.x - dragStart_.x) > GetSystemMetrics(SM_CXDRAG) ||
                       std::abs(at.y - dragStart_.y) > GetSystemMetrics(SM_CYDRAG)))
      dragging_ = true;
    if (dragging_) {
      const int before = DropBeforeAt(at);
      if (before != dropBefore_) {
        dropBefore_ = before;
        InvalidateRect(listBox_, nullptr, TRUE);
      }
    }
    return true;
  }
  // WM_LBUTTONUP: the rows move, or a press without a drag selects its row alone.
  const bool dragged = dragging_;
  dragPending_ = dragging_ = false;
  if (GetCapture() == listBox_) ReleaseCapture();
  if (dragged) {
    model_.MoveSelectionBefore(DropBeforeAt(at));
  } else {
    SendMessageW(listBox_, LB_SETSEL, FALSE, -1);
    SendMessageW(listBox_, LB_SETSEL, TRUE, pressRow_);
    SendMessageW(listBox_, LB_SETCARETINDEX, static_cast<WPARAM>(pressRow_), FALSE);
  }
  dropBefore_ = -1;
  InvalidateRect(listBox_, nullptr, TRUE);
  return true;
}

void MainWindow::DrawDropLine() {
  if (!dragging_ || dropBefore_ < 0) return;
  const int count = ListRowCount();
  RECT row{};
  int y = 0;
  if (dropBefore_ < count) {
    SendMessageW(listBox_, LB_GETITEMRECT, static_cast<WPARAM>(dropBefore_), reinterpret_cast<LPARAM>(&row));
    y = row.top;
  } else if (count > 0) {
    SendMessageW(listBox_, LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&row));
    y = row.bottom;
  }
  RECT client{};
  GetClientRect(listBox_, &client);
  const int thickness = std::max(2, ScaleToDpi(2, dpi_));
  RECT line{client.left, std::max(0, y - thickness / 2), client.right, 0};
  line.bottom = line.top + thickness;
  HDC dc = GetDC(listBox_);
  FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
  ReleaseDC(listBox_, dc);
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
