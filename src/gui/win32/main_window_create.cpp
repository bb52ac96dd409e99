#include "gui/win32/main_window.h"

#include "app/window_layout.h"
#include "gui/win32/colour_ref.h"
#include "gui/win32/drop_target.h"
#include "gui/win32/window_identifiers.h"
#include "platform/win32/wide.h"

namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

DWORD WindowStyleOf(const ControlLayout& control) {
  DWORD style = WS_CHILD;
  if (!(control.styles & kStyleStartsHidden)) style |= WS_VISIBLE;
  if (control.styles & kStyleTabStop) style |= WS_TABSTOP;
  if (control.styles & kStyleVScroll) style |= WS_VSCROLL;
  if (control.styles & kStyleHScroll) style |= WS_HSCROLL;
  if (control.styles & kStyleHasStrings) style |= LBS_HASSTRINGS;
  if (control.styles & kStyleNoIntegralHeight) style |= LBS_NOINTEGRALHEIGHT;
  if (control.styles & kStyleExtendedSel) style |= LBS_EXTENDEDSEL;
  if (control.styles & kStyleAutoCheckBox) style |= BS_AUTOCHECKBOX;
  if (control.styles & kStyleAutoHScroll) style |= ES_AUTOHSCROLL;
  // The status lines show what fits and the whole text as a tip; their texts
  // are never access keys.
  if (control.id == ControlId::Status || control.id == ControlId::SupportNote)
    style |= SS_ENDELLIPSIS | SS_NOPREFIX | SS_NOTIFY;
  return style;
}

void HighlightList(bool on, void* window) { static_cast<MainWindow*>(window)->Model().SetDropHighlight(on); }

// One drop target registered on `on`; null when registration failed.
// Dropped on the list, files land before the row under the pointer.
int ListDropRow(POINTL screen, void* window) { return static_cast<MainWindow*>(window)->ListDropRowAt(screen); }

TolvexDropTarget* RegisterDropTarget(HWND mainWindow, HWND on, MainWindow* owner, bool onList) {
  auto* target = new TolvexDropTarget(mainWindow, &HighlightList, owner, onList ? &ListDropRow : nullptr);
  if (!on || RegisterDragDrop(on, target) != S_OK) {
    target->Release();
    return nullptr;
  }
  return target;
}

// A tip for `tool` whose text the owner gives when it shows (TTN_GETDISPINFOW).
void AddTipTool(HWND tip, HWND owner, HWND tool) {
  if (!tip || !tool) return;
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

HWND CreateTip(HWND owner, HWND tool) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tip) return nullptr;
  AddTipTool(tip, owner, tool);
  return tip;
}

void RevokeOne(TolvexDropTarget*& target, HWND on) {
  if (!target) return;
  // Revoking gives back OLE's reference and needs a live window; the Release below gives back ours
  // in either case.
  if (on && IsWindow(on)) RevokeDragDrop(on);
  target->Release();
  // Clearing the caller's pointer is what makes a repeated revoke return at once.
  target = nullptr;
}

}  // namespace

// For a child window the menu argument carries the control identifier, which comes back in the low
// word of wParam with WM_COMMAND.
HWND MainWindow::CreateButton(int id, LPCWSTR text, int x, int y, int width, int height) {
  HWND button = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, width, height, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (button && uiFont_) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_), TRUE);
  return button;
}

HWND MainWindow::CreateControl(const ControlLayout& control) {
  const int id = ControlIdentifier(control.id);
  // Push buttons take none of the layout's style flags: CreateButton gives them a fixed style that
  // includes the tab stop.
  if (control.kind == ControlKind::PushButton)
    return CreateButton(id, Wide(control.text), control.x, control.y, control.width, control.height);
  const DWORD exStyle = (control.styles & kStyleClientEdge) ? WS_EX_CLIENTEDGE : 0;
  HWND child = CreateWindowExW(exStyle, Wide(ControlClassName(control.kind)), Wide(control.text),
                               WindowStyleOf(control), control.x, control.y, control.width, control.height, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (child && uiFont_) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_), TRUE);
  return child;
}

void MainWindow::RevokeDropTargets() {
  RevokeOne(listDropTarget_, listBox_);
  RevokeOne(windowDropTarget_, window_);
}

void MainWindow::Build(HWND window) {
  window_ = window;
  if (!listBrush_) listBrush_ = CreateSolidBrush(ToColorRef(kListColour));
  if (!highlightBrush_) highlightBrush_ = CreateSolidBrush(ToColorRef(kHighlightColour));
  // The progress and tip controls' classes live in comctl32.
  INITCOMMONCONTROLSEX common{sizeof(common), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&common);

  for (const ControlLayout& control : kControls) {
    HWND child = CreateControl(control);
    if (control.id == ControlId::FileList) listBox_ = child;
    if (control.id == ControlId::Status) statusLine_ = child;
    if (control.id == ControlId::Progress) progress_ = child;
  }

  SetWindowSubclass(listBox_, &MainWindow::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  listTip_ = CreateTip(window, listBox_);
  statusTip_ = CreateTip(window, statusLine_);
  AddTipTool(statusTip_, window, GetDlgItem(window, IDC_SUPPORT_NOTE));

  windowDropTarget_ = RegisterDropTarget(window, window, this, false);
  listDropTarget_ = RegisterDropTarget(window, listBox_, this, true);
  if (!windowDropTarget_ && !listDropTarget_) SetStatusText(kStatusDropRegistrationFailed);
  model_.RestoreImageOptions();
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  // Shared resource icons: the system owns them, nothing to destroy. An
  // executable without the resource (the window tests) gets the default.
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                                    LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = Wide(kWindowClassName);
  return RegisterClassExW(&windowClass) != 0;
}

void MainWindow::WarnWhenElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // The outcome is stored first so that the token is closed whether or not the query succeeded.
  const bool queried = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) != FALSE;
  CloseHandle(token);
  if (queried && elevation.TokenIsElevated) SetStatusText(kStatusElevated);
}
