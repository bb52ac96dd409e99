// The Win32 main window: the class TolvexPdfToolsWnd, its procedure, the
// controls built from the shared layout table, the two drop targets and the
// start-up and shut-down steps around the message loop. The portable
// behaviour (list model, command routing, busy state, job-done handling) lives
// in app/; this shell installs a WindowShell over its real controls.
// User-interface thread only, except that the worker thread reads g_mainWnd.
#pragma once

#include <windows.h>

class TolvexDropTarget;

extern HWND g_mainWnd;
extern HWND g_listBox;
extern HWND g_statusLine;
extern HFONT g_uiFont;
extern HBRUSH g_listBrush;
extern HBRUSH g_highlightBrush;
extern HANDLE g_workerThread;
extern TolvexDropTarget* g_windowDropTarget;
extern TolvexDropTarget* g_listDropTarget;

// Every message box of the window goes through this pointer (MessageBoxW
// unless a test answers the boxes itself).
using MessageBoxFunction = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
extern MessageBoxFunction g_messageBox;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_CREATE: the brushes, every control of the layout with the UI font, and
// the drop targets on the window and on the list box. When neither target
// registers, the status line says so. Never fails the creation.
void BuildMainWindow(HWND window);

// A child push button with the program's font. Null when it cannot be made.
HWND CreateButton(HWND parent, int id, LPCWSTR text, int x, int y, int width, int height);

// Revokes and releases both drop targets; safe to call again.
void RevokeDropTargets(HWND mainWindow);

// The UI font: the first face of the layout that the system gives, else the
// stock GUI font (never null).
HFONT CreateUiFont();

// Registers TolvexPdfToolsWnd; false on failure.
bool RegisterMainWindowClass(HINSTANCE instance);

// Creates the fixed-size main window (780 x 580 client area) and stores it in
// g_mainWnd; null on failure.
HWND CreateMainWindow(HINSTANCE instance);

// Puts the elevation warning on the status line when the process token says
// the process runs elevated; a failed query changes nothing.
void WarnWhenElevated();

// The whole program after the DPI and OLE set-up: font, class, window,
// elevation warning, message loop, clean-up. Returns the exit code.
int RunMainWindow(HINSTANCE instance, int showCommand);
