// Linux interruption cleanup: SIGINT, SIGTERM and SIGHUP are taken by a
// thread of their own with sigwait, so the cleanup runs in a normal thread
// (it may lock, allocate and walk folders) rather than in a signal handler.
#include "platform/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/fs.h"

namespace platform {
namespace {

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

[[noreturn]] void CleanUpAndExit(int signal) {
  InterruptRegistry& r = TheInterruptRegistry();
  // Taken and never given back: nothing new can be created and registered
  // between the cleanup and the exit.
  r.mutex.lock();
  // The children first, so that none writes into a folder being removed.
  for (std::int64_t group : r.groups) ::kill(-static_cast<pid_t>(group), SIGKILL);
  for (auto it = r.folders.rbegin(); it != r.folders.rend(); ++it) RemoveFolderTree(*it);
  for (const std::u16string& file : r.files) RemoveFile(file);
  ::_exit(128 + signal);
}

}  // namespace

void InstallInterruptCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  TheInterruptRegistry();
  sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      if (signal == SIGINT) {
        if (void (*cancel)() = TakeInterruptCancel()) {
          cancel();  // the batch stops and reports; the next Ctrl-C cleans up
          continue;
        }
      }
      CleanUpAndExit(signal);
    }
  }).detach();
}

}  // namespace platform
