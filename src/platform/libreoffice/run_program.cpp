// Running a child program by argument vector, with a time limit.
#include "platform/libreoffice/soffice.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/libreoffice/warm_office.h"
#include "platform/office_abort.h"
#include "platform/office_limit.h"

extern char** environ;

namespace platform::libreoffice {
namespace {

std::uint32_t g_timeoutForTesting = 0;

// A cancelled batch is noticed within this time.
constexpr std::uint64_t kAbortCheckMs = 100;

// Waits until the child exits or `timeoutMs` passes, or an abort is asked
// for (platform/office_abort.h), which ends the wait as the time limit does;
// true when it exited (the child is then still unreaped).
bool WaitForExit(pid_t pid, std::uint32_t timeoutMs) {
  const std::uint64_t deadline = TickCount64() + timeoutMs;
#ifdef SYS_pidfd_open
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    for (;;) {
      std::uint64_t now = TickCount64();
      if (now >= deadline || OfficeAbortRequested()) break;
      pollfd p{pidfd, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadline - now, kAbortCheckMs)));
      if (n > 0) {
        ::close(pidfd);
        return true;
      }
      if (n < 0 && errno != EINTR) break;
    }
    ::close(pidfd);
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }
#endif
  // Kernels without pidfd: poll the child's state.
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      return true;
    }
    if (TickCount64() >= deadline || OfficeAbortRequested()) return false;
    timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

std::uint32_t ConversionTimeoutMs() {
  return g_timeoutForTesting ? g_timeoutForTesting : OfficeTimeLimitSeconds() * 1000u;
}
void SetConversionTimeoutMsForTesting(std::uint32_t milliseconds) { g_timeoutForTesting = milliseconds; }

RunStatus RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     int* exitCode) {
  if (OfficeAbortRequested()) return RunStatus::TimedOut;  // the batch is being cancelled
  // Watched, so that the program ends with us however we end.
  const std::vector<std::string> command = WatchedCommand(argv);
  std::vector<char*> args;
  for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& mine) {
      const std::size_t eq = mine.find('=');
      return entry.size() > eq && entry.compare(0, eq + 1, mine, 0, eq + 1) == 0;
    });
    if (!replaced) env.push_back(*e);
  }
  for (const std::string& mine : environment) env.push_back(const_cast<char*>(mine.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Its own process group, so that a timeout can end soffice and every helper
  // it started; default signal handling and an open mask whatever ours are.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  int spawned;
  {
    InterruptGuard guard;  // started and registered as one step
    spawned = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), env.data());
    if (spawned == 0) RegisterChildGroup(pid);
  }
  // The office's own socket goes with it, however it ends (and with us).
  const std::u16string instanceSocket = Utf8ToUtf16(InstanceSocketOf(argv));
  if (spawned == 0 && !instanceSocket.empty()) RegisterCleanupFile(instanceSocket);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return RunStatus::Failed;

  RunStatus status = RunStatus::Exited;
  if (!WaitForExit(pid, ConversionTimeoutMs())) {
    // The leader is not yet reaped, so the group id is still ours.
    ::kill(-pid, SIGKILL);
    status = RunStatus::TimedOut;
    if (!OfficeAbortRequested()) NoteOfficeTimeLimitReached();
  }
  int raw = 0;
  {
    // Reaped and forgotten as one step: the group id is never killed once
    // it may belong to someone else.
    InterruptGuard guard;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    UnregisterChildGroup(pid);
  }
  if (!instanceSocket.empty()) {
    RemoveFile(instanceSocket);
    UnregisterCleanupFile(instanceSocket);
  }
  if (status == RunStatus::TimedOut) return status;
  if (!WIFEXITED(raw)) return RunStatus::Failed;
  *exitCode = WEXITSTATUS(raw);
  return RunStatus::Exited;
}

}  // namespace platform::libreoffice
