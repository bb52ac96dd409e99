// The GUI entry point of the Windows build.
#include <windows.h>
#include <ole2.h>

#include "gui/win32/main_window.h"
#include "gui/win32/window_arguments.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // The manifest asks for per-monitor awareness (v2, else v1); where it was
  // not read, the calls do the same, newest first. Each is looked up by name:
  // older systems lack them.
  using SetDpiContext = BOOL(WINAPI*)(HANDLE);
  using SetDpiAware = BOOL(WINAPI*)();
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    auto setContext = reinterpret_cast<SetDpiContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const bool aware = setContext && (setContext(reinterpret_cast<HANDLE>(-4)) ||  // per monitor v2
                                      setContext(reinterpret_cast<HANDLE>(-3)));   // per monitor
    auto setDpiAware =
        reinterpret_cast<SetDpiAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (!aware && setDpiAware) setDpiAware();
  }
  // Drag-and-drop needs OLE in a single-threaded apartment on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  const int exitCode = RunMainWindow(instance, showCommand, PathsOfCommandLine(GetCommandLineW()));
  if (SUCCEEDED(ole)) OleUninitialize();
  return exitCode;
}
