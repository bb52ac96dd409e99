// Windows interruption cleanup: a console control handler, which Windows
// runs on a thread of its own, removes the registered folders and ends the
// process. The Office processes are the automation server's; they are not
// ours to end.
#include "platform/interrupt.h"

#include <windows.h>

#include "platform/fs.h"
#include "platform/win32/console_control.h"

namespace platform {

BOOL WINAPI CleanUpOnConsoleControl(DWORD event) {
  UINT code = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      code = 130;
      break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      code = 129;
      break;
    default:
      return FALSE;
  }
  InterruptRegistry& r = TheInterruptRegistry();
  r.mutex.lock();  // kept until the exit: nothing new gets registered meanwhile
  for (auto it = r.folders.rbegin(); it != r.folders.rend(); ++it) RemoveFolderTree(*it);
  for (const std::u16string& file : r.files) RemoveFile(file);
  // Ended as it stands: ExitProcess would cut the other threads off wherever
  // they are and then run every library's teardown, which may wait on a lock
  // such a thread held or use what it left half done.
  TerminateProcess(GetCurrentProcess(), code);
  return TRUE;
}

void InstallInterruptCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  TheInterruptRegistry();
  SetConsoleCtrlHandler(CleanUpOnConsoleControl, TRUE);
}

}  // namespace platform
