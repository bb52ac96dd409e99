// Windows interruption cleanup: a console control handler, which Windows
// runs on a thread of its own, removes the registered folders and exits.
// The Office processes are the automation server's; they are not ours to end.
#include "platform/interrupt.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/fs.h"

namespace platform {
namespace {

struct Registry {
  std::recursive_mutex mutex;
  std::vector<std::u16string> folders;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // used by the handler until the exit
  return *registry;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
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
  Registry& r = TheRegistry();
  r.mutex.lock();  // kept until the exit: nothing new gets registered meanwhile
  for (auto it = r.folders.rbegin(); it != r.folders.rend(); ++it) RemoveFolderTree(*it);
  ExitProcess(code);
}

}  // namespace

void InstallInterruptCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  TheRegistry();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptGuard::InterruptGuard() : lock_(TheRegistry().mutex) {}
InterruptGuard::~InterruptGuard() = default;

void RegisterCleanupFolder(const std::u16string& folder) {
  InterruptGuard guard;
  TheRegistry().folders.push_back(folder);
}

void UnregisterCleanupFolder(const std::u16string& folder) {
  InterruptGuard guard;
  auto& folders = TheRegistry().folders;
  auto it = std::find(folders.rbegin(), folders.rend(), folder);
  if (it != folders.rend()) folders.erase(std::next(it).base());
}

void RegisterChildGroup(std::int64_t) {}
void UnregisterChildGroup(std::int64_t) {}

}  // namespace platform
