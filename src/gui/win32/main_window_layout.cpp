// The window's geometry at its DPI: the font made for it, each text measured
// with that font, the shared layout scaled to pixels, the minimum and start
// sizes, the remembered placement, and the list's rows fitted to its width.
#include "gui/win32/main_window.h"

#include <algorithm>
#include <vector>

#include "app/window_placement.h"
#include "gui/win32/window_identifiers.h"
#include "platform/win32/wide.h"

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

template <typename F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

// What a control adds around its text, in 96-dpi units: a push button's
// bevel and margins, a check box's box and gap, nothing for a label.
int TextFrame(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton: return 16;
    case ControlKind::CheckBox: return 22;
    default: return 2;
  }
}

// Measured in a screen DC with `font` selected; the DC lives as long as this.
class TextRuler {
 public:
  explicit TextRuler(HFONT font) : dc_(GetDC(nullptr)), old_(SelectObject(dc_, font)) {}
  ~TextRuler() {
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
  }
  TextRuler(const TextRuler&) = delete;
  TextRuler& operator=(const TextRuler&) = delete;

  // The width of `text` as a control draws it ("&" marks an access key
  // unless `literal`).
  int Width(std::u16string_view text, bool literal = false) const {
    if (text.empty()) return 0;
    RECT r{0, 0, 0, 0};
    const std::u16string copy(text);
    DrawTextW(dc_, WidePtr(copy), static_cast<int>(copy.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | (literal ? DT_NOPREFIX : 0));
    return r.right - r.left;
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<LayoutRect>*>(areas)->push_back(
        LayoutRect{w.left, w.top, w.right - w.left, w.bottom - w.top});
  }
  return TRUE;
}

LayoutRect ScreenRect(const RECT& r) { return LayoutRect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

UINT SystemWindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

HFONT CreateUiFont(int dpi) {
  for (const char16_t* face : kFontFaces) {
    HFONT font = CreateFontW(-ScaleToDpi(kFontPixelHeight, dpi), 0, 0, 0, kFontWeight, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, WidePtr(std::u16string(face)));
    if (font) return font;
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void MainWindow::MeasureTexts() {
  textWidths_ = TextWidths{};
  if (!uiFont_) return;
  const TextRuler ruler(uiFont_);
  for (const ControlLayout& control : kControls) {
    if (control.kind != ControlKind::PushButton && control.kind != ControlKind::CheckBox &&
        control.id != ControlId::MergeNameLabel)
      continue;
    int pixels = ruler.Width(control.text);
    // The convert button shows "取消" while a batch runs; it fits either.
    if (control.id == ControlId::Convert) pixels = std::max(pixels, ruler.Width(kTextCancelButton));
    textWidths_[control.id] = UnscaleWidthUp(pixels, dpi_) + TextFrame(control.kind);
  }
  // The list box sizes its rows to its font (WM_SETFONT) when it has one.
  if (listBox_) {
    const LRESULT rowHeight = SendMessageW(listBox_, LB_GETITEMHEIGHT, 0, 0);
    if (rowHeight > 0) textWidths_.listRowHeight = UnscaleWidthUp(static_cast<int>(rowHeight), dpi_);
  }
}

void MainWindow::ApplyDpi(int dpi) {
  dpi_ = dpi > 0 ? dpi : 96;
  HFONT old = uiFont_;
  uiFont_ = CreateUiFont(dpi_);
  for (const ControlLayout& control : kControls) {
    if (HWND child = GetDlgItem(window_, ControlIdentifier(control.id)))
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_), TRUE);
  }
  if (old) DeleteObject(old);  // a stock font ignores this
  // Long paths in a tip wrap instead of running off the screen.
  for (HWND tip : {listTip_, statusTip_}) {
    if (tip) SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, ScaleToDpi(900, dpi_));
  }
  MeasureTexts();
  LayOutControls();
}

SIZE MainWindow::MinimumClientPixels() const {
  const LayoutSize minimum = MinimumClientSize(textWidths_);
  return SIZE{ScaleToDpi(minimum.width, dpi_), ScaleToDpi(minimum.height, dpi_)};
}

SIZE MainWindow::OuterSize(SIZE client) const {
  // The frame the window has now, where it exists: what the system draws,
  // whatever it would compute for the DPI.
  RECT outer{}, inner{};
  if (window_ && GetWindowRect(window_, &outer) && GetClientRect(window_, &inner) && !IsIconic(window_))
    return SIZE{client.cx + (outer.right - outer.left) - inner.right,
                client.cy + (outer.bottom - outer.top) - inner.bottom};
  using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  if (!adjustForDpi || !adjustForDpi(&frame, kWindowStyle, FALSE, 0, static_cast<UINT>(dpi_)))
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void MainWindow::LayOutControls() {
  if (!window_) return;
  RECT client{};
  GetClientRect(window_, &client);
  const LayoutSize units{UnscaleFromDpi(client.right, dpi_), UnscaleFromDpi(client.bottom, dpi_)};
  const WindowGeometry geometry = LayOutWindow(units, textWidths_);
  HDWP moves = BeginDeferWindowPos(kControlCount);
  for (const ControlLayout& control : kControls) {
    HWND child = GetDlgItem(window_, ControlIdentifier(control.id));
    if (!child) continue;
    const LayoutRect r = ScaleToDpi(geometry[control.id], dpi_);
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (moves) moves = DeferWindowPos(moves, child, nullptr, r.x, r.y, r.width, r.height, kFlags);
    else SetWindowPos(child, nullptr, r.x, r.y, r.width, r.height, kFlags);
  }
  if (moves) EndDeferWindowPos(moves);
  ShowListedPaths();
}

HWND MainWindow::Create(HINSTANCE instance) {
  if (!uiFont_) uiFont_ = CreateUiFont(static_cast<int>(calls_.windowDpi(nullptr)));
  // WM_CREATE stores the handle (Build) before any control exists; the size
  // follows once the window knows its DPI.
  HWND window = CreateWindowExW(0, WidePtr(std::u16string(kWindowClassName)),
                                WidePtr(std::u16string(kWindowTitle)), kWindowStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, kClientWidth, kClientHeight, nullptr, nullptr, instance, this);
  if (!window) return nullptr;
  ApplyDpi(static_cast<int>(calls_.windowDpi(window)));
  const LayoutSize start = StartClientSize(textWidths_);
  SIZE outer = OuterSize(SIZE{ScaleToDpi(start.width, dpi_), ScaleToDpi(start.height, dpi_)});
  const SIZE minimum = OuterSize(MinimumClientPixels());
  RECT placed{};
  GetWindowRect(window, &placed);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  POINT at{placed.left, placed.top};
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    const LayoutSize fitted = FitToWorkArea(LayoutSize{outer.cx, outer.cy}, LayoutSize{minimum.cx, minimum.cy},
                                            ScreenRect(work));
    outer = SIZE{fitted.width, fitted.height};
    // Wholly on the work area where it fits at all.
    at.x = std::max(work.left, std::min(at.x, work.right - outer.cx));
    at.y = std::max(work.top, std::min(at.y, work.bottom - outer.cy));
  }
  SetWindowPos(window, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

bool MainWindow::RestorePlacement() {
  const std::optional<LayoutRect> saved = ParsePlacement(ReadSetting(kSettingWindowPlacement));
  if (!saved || !window_) return false;
  std::vector<LayoutRect> workAreas;
  EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&workAreas));
  const SIZE minimum = OuterSize(MinimumClientPixels());
  if (!PlacementFits(*saved, LayoutSize{minimum.cx, minimum.cy}, workAreas)) return false;
  SetWindowPos(window_, nullptr, saved->x, saved->y, saved->width, saved->height, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void MainWindow::SavePlacement() {
  if (!window_ || IsIconic(window_)) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  RECT outer{};
  // A maximised window is remembered at its normal size.
  if (IsZoomed(window_) && GetWindowPlacement(window_, &placement)) outer = placement.rcNormalPosition;
  else if (!GetWindowRect(window_, &outer)) return;
  WriteSetting(kSettingWindowPlacement, FormatPlacement(ScreenRect(outer)));
}

void MainWindow::ShowListedPaths() {
  if (!listBox_) return;
  RECT client{};
  GetClientRect(listBox_, &client);
  const int margin = ScaleToDpi(4, dpi_);
  const int available = std::max(1, static_cast<int>(client.right) - margin);
  const TextRuler ruler(uiFont_);
  const auto measure = [&ruler](std::u16string_view text) { return ruler.Width(text, true); };

  const std::vector<int> selected = SelectedRows();
  const LRESULT top = SendMessageW(listBox_, LB_GETTOPINDEX, 0, 0);
  SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
  int widest = 0;
  for (const std::u16string& path : listedPaths_) {
    const std::u16string row = ListRowText(path, available, measure);
    widest = std::max(widest, measure(row));
    SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidePtr(row)));
  }
  for (int row : selected) SendMessageW(listBox_, LB_SETSEL, TRUE, row);
  SendMessageW(listBox_, LB_SETTOPINDEX, static_cast<WPARAM>(top > 0 ? top : 0), 0);
  // A row is only ever wider than the list when its name alone is.
  SendMessageW(listBox_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + margin), 0);
  SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(listBox_, nullptr, TRUE);
  tipRow_ = -1;
}
