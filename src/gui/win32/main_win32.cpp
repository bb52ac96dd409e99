// The GUI entry point of the Windows build.
#include <windows.h>
#include <ole2.h>

#include "gui/win32/main_window.h"
#include "gui/win32/window_arguments.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Looked up by name: the call is missing on systems older than the program needs.
  using SetDpiAware = BOOL(WINAPI*)();
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (auto setDpiAware = reinterpret_cast<SetDpiAware>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
      setDpiAware();
  }
  // Drag-and-drop needs OLE in a single-threaded apartment on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  const int exitCode = RunMainWindow(instance, showCommand, PathsOfCommandLine(GetCommandLineW()));
  if (SUCCEEDED(ole)) OleUninitialize();
  return exitCode;
}
