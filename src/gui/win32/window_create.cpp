/*
 * Holds the window's global handles and builds what they refer to: window class, frame, controls,
 * brushes, font and drop targets. The class must be registered before CreateMainWindow, and
 * creating the window sends WM_CREATE, whose handler calls BuildMainWindow, so the controls are
 * built before CreateMainWindow returns. The font has to exist before that, because a control is
 * given g_uiFont only at its creation.
 */
#include "gui/win32/main_window.h"

#include "app/window.h"
#include "app/window_layout.h"
#include "gui/win32/drop_target.h"
#include "platform/win32/wide.h"

namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The layout's colours are 0x00BBGGRR values, the layout of a COLORREF.
COLORREF ToColorRef(std::uint32_t colour) { return static_cast<COLORREF>(colour); }

// Translates the layout's portable style bits. The LBS_, BS_ and ES_ flags share the low 16 bits,
// which each window class reads in its own way: ES_AUTOHSCROLL is 0x80, which a list box would
// take as LBS_USETABSTOPS. A control's bits must therefore suit its kind.
DWORD WindowStyleOf(const ControlLayout& control) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (control.styles & kStyleTabStop) style |= WS_TABSTOP;
  if (control.styles & kStyleVScroll) style |= WS_VSCROLL;
  if (control.styles & kStyleHScroll) style |= WS_HSCROLL;
  if (control.styles & kStyleHasStrings) style |= LBS_HASSTRINGS;
  if (control.styles & kStyleNoIntegralHeight) style |= LBS_NOINTEGRALHEIGHT;
  if (control.styles & kStyleExtendedSel) style |= LBS_EXTENDEDSEL;
  if (control.styles & kStyleAutoCheckBox) style |= BS_AUTOCHECKBOX;
  if (control.styles & kStyleAutoHScroll) style |= ES_AUTOHSCROLL;
  return style;
}

HWND CreateControl(HWND parent, const ControlLayout& control) {
  // Push buttons get CreateButton's fixed styles; the layout's style bits have no effect on them.
  if (control.kind == ControlKind::PushButton)
    return CreateButton(parent, control.id, Wide(control.text), control.x, control.y, control.width, control.height);
  const DWORD exStyle = (control.styles & kStyleClientEdge) ? WS_EX_CLIENTEDGE : 0;
  // For a child window the menu argument carries the control identifier, by which GetDlgItem and
  // WM_COMMAND name it later.
  HWND child = CreateWindowExW(exStyle, Wide(ControlClassName(control.kind)), Wide(control.text),
                               WindowStyleOf(control), control.x, control.y, control.width, control.height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), GetModuleHandleW(nullptr),
                               nullptr);
  // The control only borrows the font, so g_uiFont must outlive it.
  if (child && g_uiFont) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont), TRUE);
  return child;
}

// One drop target registered on `on`; null when registration failed.
TolvexDropTarget* RegisterDropTarget(HWND mainWindow, HWND on) {
  auto* target = new TolvexDropTarget(mainWindow, &SetDropHighlight, nullptr);
  // The thread must have called OleInitialize, or registration fails. On success OLE takes its own
  // reference, and the one from creation stays with the caller until RevokeOne.
  if (!on || RegisterDragDrop(on, target) != S_OK) {
    target->Release();
    return nullptr;
  }
  return target;
}

// Clears the caller's pointer, so a second call does nothing; the window procedure revokes on
// WM_CLOSE and again on WM_DESTROY.
void RevokeOne(TolvexDropTarget*& target, HWND on) {
  if (!target) return;
  // OLE's registration belongs to the window handle, so it is revoked only while that window
  // exists; our own reference is dropped either way.
  if (on && IsWindow(on)) RevokeDragDrop(on);
  target->Release();
  target = nullptr;
}

void SetStatus(const char16_t* text) {
  if (g_statusLine) SetWindowTextW(g_statusLine, Wide(text));
}

}  // namespace

HWND g_mainWnd = nullptr;
HWND g_listBox = nullptr;
HWND g_statusLine = nullptr;
HFONT g_uiFont = nullptr;
HBRUSH g_listBrush = nullptr;
HBRUSH g_highlightBrush = nullptr;
HANDLE g_workerThread = nullptr;
TolvexDropTarget* g_windowDropTarget = nullptr;
TolvexDropTarget* g_listDropTarget = nullptr;
MessageBoxFunction g_messageBox = MessageBoxW;

HWND CreateButton(HWND parent, int id, LPCWSTR text, int x, int y, int width, int height) {
  HWND button = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (button && g_uiFont) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont), TRUE);
  return button;
}

void RevokeDropTargets(HWND mainWindow) {
  RevokeOne(g_listDropTarget, g_listBox);
  RevokeOne(g_windowDropTarget, mainWindow);
}

void BuildMainWindow(HWND window) {
  if (!g_listBrush) g_listBrush = CreateSolidBrush(ToColorRef(kListColour));
  if (!g_highlightBrush) g_highlightBrush = CreateSolidBrush(ToColorRef(kHighlightColour));

  for (const ControlLayout& control : kControls) {
    HWND child = CreateControl(window, control);
    if (control.id == IDC_FILE_LIST) g_listBox = child;
    if (control.id == IDC_STATUS) g_statusLine = child;
  }

  g_windowDropTarget = RegisterDropTarget(window, window);
  g_listDropTarget = RegisterDropTarget(window, g_listBox);
  // One registered target still leaves a place to drop files, so the notice appears only when both
  // failed.
  if (!g_windowDropTarget && !g_listDropTarget) SetStatus(kStatusDropRegistrationFailed);
}

HFONT CreateUiFont() {
  for (const char16_t* face : kFontFaces) {
    // A negative height asks for the height of the characters, not of the whole cell.
    HFONT font = CreateFontW(-kFontPixelHeight, 0, 0, 0, kFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             Wide(face));
    if (font) return font;
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWndProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour used as a class brush is given as its index plus one, so that index 0 does not
  // read as no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = Wide(kWindowClassName);
  return RegisterClassExW(&windowClass) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
  // Without a sizing frame or maximise box the user cannot resize the window, which suits controls
  // placed at fixed coordinates.
  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT outer{0, 0, kClientWidth, kClientHeight};
  // Grows the rectangle from client to outer size, moving left and top below zero; hence the
  // subtractions below: from -3 to 103 is a width of 106.
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  g_mainWnd = CreateWindowExW(0, Wide(kWindowClassName), Wide(kWindowTitle), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  return g_mainWnd;
}

// Run this after the controls exist, since it writes to the status line, replacing any notice
// about drop registration. A failed query leaves the text unchanged.
void WarnWhenElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool queried = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) != FALSE;
  CloseHandle(token);
  if (queried && elevation.TokenIsElevated) SetStatus(kStatusElevated);
}
