// Calls the interruption cleanup's console handler directly, as Windows does
// when the console closes (Wine ends the processes of a closed console without
// calling any handler, so the real close cannot reach it there):
//   console_close_probe FOLDER EVENT
// creates FOLDER with a file in it, registers it for the cleanup, and hands
// EVENT (a CTRL_*_EVENT number) to the handler. The handler exits the process
// with its own status; when it declines the event the probe exits with 3.
#include <windows.h>

#include <cwchar>

#include "base/path.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/win32/console_control.h"
#include "platform/win32/wide.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::u16string folder = FromWide(argv[1]);
  platform::InstallInterruptCleanup();
  {
    platform::InterruptGuard guard;
    if (!platform::CreateFolder(folder, /*privateToUser=*/true)) return 2;
    platform::RegisterCleanupFolder(folder);
  }
  if (!platform::WriteNewFile(PathJoin(folder, u"in.docx"), "document")) return 2;
  platform::CleanUpOnConsoleControl(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  return 3;
}
