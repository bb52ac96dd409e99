// Linux interruption cleanup: SIGINT, SIGTERM and SIGHUP are taken by a
// thread of their own with sigwait, so the cleanup runs in a normal thread
// (it may lock, allocate and walk folders) rather than in a signal handler.
#include "platform/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/fs.h"

namespace platform {
namespace {

struct Registry {
  std::recursive_mutex mutex;
  std::vector<std::u16string> folders;
  std::vector<std::int64_t> groups;
};

Registry& TheRegistry() {
  // Never destroyed: the waiting thread may still use it while static
  // destructors run at exit.
  static Registry* registry = new Registry;
  return *registry;
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

[[noreturn]] void CleanUpAndExit(int signal) {
  Registry& r = TheRegistry();
  // Taken and never given back: nothing new can be created and registered
  // between the cleanup and the exit.
  r.mutex.lock();
  // The children first, so that none writes into a folder being removed.
  for (std::int64_t group : r.groups) ::kill(-static_cast<pid_t>(group), SIGKILL);
  for (auto it = r.folders.rbegin(); it != r.folders.rend(); ++it) RemoveFolderTree(*it);
  ::_exit(128 + signal);
}

}  // namespace

void InstallInterruptCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  TheRegistry();
  sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    CleanUpAndExit(signal);
  }).detach();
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

void RegisterChildGroup(std::int64_t group) {
  InterruptGuard guard;
  TheRegistry().groups.push_back(group);
}

void UnregisterChildGroup(std::int64_t group) {
  InterruptGuard guard;
  auto& groups = TheRegistry().groups;
  auto it = std::find(groups.begin(), groups.end(), group);
  if (it != groups.end()) groups.erase(it);
}

}  // namespace platform
