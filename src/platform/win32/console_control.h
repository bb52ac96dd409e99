// The console control handler of the Windows interruption cleanup
// (platform/interrupt.h), reachable by tests: Wine ends the processes of a
// closed console without calling handlers, so the close is tested by calling
// this one directly.
#pragma once

#include <windows.h>

namespace platform {

// For Ctrl-C / Ctrl-Break, the console's closing, logoff and shutdown:
// removes every registered folder and ends the process (130 for the first
// two, 129 for the others). Any other event: FALSE, nothing done.
BOOL WINAPI CleanUpOnConsoleControl(DWORD event);

}  // namespace platform
