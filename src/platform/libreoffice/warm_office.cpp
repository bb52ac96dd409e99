#include "platform/libreoffice/warm_office.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/office_abort.h"
#include "platform/office_limit.h"
#include "platform/libreoffice/soffice.h"
#include "platform/posix/program_folder.h"

extern char** environ;

namespace platform::libreoffice {
namespace {

// The system's Python, which python3-uno extends; a fixed path, never PATH.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kBridgeName = "office_bridge.py";
// How long LibreOffice may take to start and listen (a cold start of a first
// run on a slow disk takes some seconds).
constexpr std::uint32_t kStartTimeoutMs = 60000;
// How long the office may take to end after its input closes.
constexpr std::uint32_t kStopTimeoutMs = 10000;

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Pause(long milliseconds) {
  timespec pause{0, milliseconds * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

class WarmOffice {
 public:
  ~WarmOffice() { Stop(); }

  WarmResult Convert(const std::string& soffice, const std::string& input, const std::string& output,
                     const char* filter, const std::string& switchedOn, const std::string& csvOptions) {
    if (!enabled_ || startFailed_) return WarmResult::Unavailable;
    std::string request = std::string(filter) + "\t" + switchedOn + "\t" + FileUrl(input) + "\t" + FileUrl(output);
    if (!csvOptions.empty()) request += "\t" + csvOptions;
    request += "\n";
    std::string answer;
    // An office that ended between two files (or whose folder was removed
    // under it) has not seen this one: a fresh office gets it, once.
    for (int attempt = 0;; ++attempt) {
      if (pid_ > 0 && (!PathExists(Utf8ToUtf16(folder_)) || HasEnded())) Kill();
      if (pid_ <= 0 && !Start(soffice)) {
        startFailed_ = true;  // the per-file road serves the rest of the batch
        return WarmResult::Unavailable;
      }
      const bool sent = WriteAll(request);
      if (sent && !ReadLine(ConversionTimeoutMs(), &answer)) {
        // An office that was dying as the request went out (killed between
        // two files, and not yet reaped) gets one fresh start like a "dead"
        // answer; one that hung on this document, or died on it twice, fails it.
        const bool ended = bridgeEnded_;
        Kill();  // the next file starts afresh
        if (!ended && !OfficeAbortRequested()) NoteOfficeTimeLimitReached();
        if (!ended || attempt == 1 || OfficeAbortRequested()) return WarmResult::Failed;
        continue;
      }
      if (sent && answer != "dead") break;
      Kill();
      if (attempt == 1) return WarmResult::Failed;
    }
    if (answer == "ok") return WarmResult::Converted;
    if (answer != "fail") Kill();  // "gone": LibreOffice ended on this document
    return WarmResult::Failed;
  }

  // Closes the office's input, which ends it; kills what is left after a while.
  void Stop() {
    if (pid_ <= 0) return;
    ::close(toBridge_);
    toBridge_ = -1;
    const std::uint64_t deadline = TickCount64() + kStopTimeoutMs;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (TickCount64() >= deadline) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      Pause(20);
    }
    ::kill(-pid_, SIGKILL);  // whatever of its group outlived it
    Forget();
  }

  void Reset() {
    Stop();
    startFailed_ = false;
  }

  std::uint32_t starts() const { return starts_; }
  int pid() const { return pid_; }
  void SetEnabled(bool on) {
    Reset();
    enabled_ = on;
  }

 private:
  bool Start(const std::string& soffice) {
    const std::string bridge = FindOfficeBridge();
    if (bridge.empty() || !IsFile(kPython) || soffice.empty()) return false;
    folder_ = MakePrivateFolder();
    if (folder_.empty()) return false;
    const std::string profile = folder_ + "/profile";
    if (!CopySeedProfile(soffice, profile)) {
      RemoveFolderTree(profile);  // what a copy that failed half way left
      if (::mkdir(profile.c_str(), 0700) != 0) {
        Forget();
        return false;
      }
    }
    // The same offline, local-only profile as a per-file run, and its own
    // temporary files inside the folder that goes with it.
    const std::string temp = folder_ + "/tmp";
    if (!WriteOfflineSettings(profile, OfficeVersion(soffice)) || ::mkdir(temp.c_str(), 0700) != 0) {
      Forget();
      return false;
    }
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("TMP=", 0) == 0 || entry.rfind("TEMP=", 0) == 0) continue;
      environment.emplace_back(entry);
    }
    for (const char* name : {"TMPDIR=", "TMP=", "TEMP="}) environment.push_back(name + temp);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    static std::atomic<std::uint32_t> counter{0};
    const std::string pipe = "tolvex_" + std::to_string(ProcessId()) + "_" + std::to_string(++counter) + "_" +
                             std::to_string(TickCount64());

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
      Forget();
      return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      Forget();
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A process group of its own, so that a hung office goes with all its helpers.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const std::string profileUrl = FileUrl(profile);
    // -I: isolated, so that no PYTHON* variable or user site folder of the
    // environment changes what the bridge imports.
    std::vector<std::string> args = {kPython, "-I", bridge, soffice, profileUrl, pipe};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = -1;
    {
      InterruptGuard guard;  // started and registered as one step: an interrupt ends its group
      spawned = ::posix_spawn(&pid, kPython, &actions, &attributes, argv.data(), envp.data());
      if (spawned == 0) {
        RegisterChildGroup(pid);
        group_ = pid;
        sockets_ = {"/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipe, InstanceSocket(profileUrl)};
        for (const std::string& socket : sockets_) RegisterCleanupFile(Utf8ToUtf16(socket));
      }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(in[1]);
      ::close(out[0]);
      Forget();
      return false;
    }
    pid_ = pid;
    toBridge_ = in[1];
    fromBridge_ = out[0];
    ++starts_;
    std::string line;
    if (!ReadLine(kStartTimeoutMs, &line) || line != "ready") {
      Kill();
      return false;
    }
    return true;
  }

  // A bridge that has died must give a failed write, not a SIGPIPE that ends
  // the program: the signal is blocked on this thread while writing and a
  // pending one is taken before it is unblocked.
  bool WriteAll(const std::string& data) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
      ssize_t n = ::write(toBridge_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (!ok) {
      timespec now{0, 0};
      ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
  }

  // One line from the bridge within `timeoutMs`, without its newline. A
  // cancelled batch counts as the time being up: the wait looks every 100 ms.
  bool ReadLine(std::uint32_t timeoutMs, std::string* line) {
    const std::uint64_t deadline = TickCount64() + timeoutMs;
    bridgeEnded_ = false;
    for (;;) {
      std::size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      const std::uint64_t now = TickCount64();
      if (now >= deadline || buffer_.size() > 4096 || OfficeAbortRequested()) return false;
      pollfd p{fromBridge_, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(deadline - now, 100)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) continue;
      char chunk[256];
      ssize_t got = ::read(fromBridge_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        bridgeEnded_ = true;  // the bridge ended
        return false;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // True when the bridge has ended (it is reaped then).
  bool HasEnded() {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
    return true;
  }

  void Kill() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    Forget();
  }

  // Closes the pipes, removes the folder with the profile: what the
  // documents left in it goes with it.
  void Forget() {
    if (toBridge_ >= 0) ::close(toBridge_);
    if (fromBridge_ >= 0) ::close(fromBridge_);
    toBridge_ = fromBridge_ = -1;
    pid_ = -1;
    if (group_ > 0) UnregisterChildGroup(group_);
    group_ = -1;
    // The sockets: an office ended by a signal leaves them behind.
    for (const std::string& socket : sockets_) {
      RemoveFile(Utf8ToUtf16(socket));
      UnregisterCleanupFile(Utf8ToUtf16(socket));
    }
    sockets_.clear();
    buffer_.clear();
    RemoveFolderTree(folder_);
    folder_.clear();
  }

  bool enabled_ = true;
  bool startFailed_ = false;
  pid_t pid_ = -1;
  pid_t group_ = -1;  // registered with the interruption cleanup
  bool bridgeEnded_ = false;  // the last ReadLine met the bridge's end
  int toBridge_ = -1;
  int fromBridge_ = -1;
  std::string buffer_;
  std::string folder_;
  std::vector<std::string> sockets_;  // the named pipe's socket and the office's own
  std::uint32_t starts_ = 0;
};

WarmOffice& Office() {
  static WarmOffice office;
  return office;
}

}  // namespace

WarmResult WarmConvert(const std::string& soffice, const std::string& input, const std::string& output,
                       const char* filter, const std::string& switchedOn, const std::string& csvOptions) {
  return Office().Convert(soffice, input, output, filter, switchedOn, csvOptions);
}

void EndWarmOffice() { Office().Reset(); }

std::string FindOfficeBridge() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  for (const std::string& candidate :
       {folder + "/" + kBridgeName, folder + "/../libexec/tolvex-pdf-tools/" + kBridgeName}) {
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> WatchedCommand(const std::vector<std::string>& argv) {
  const std::string bridge = FindOfficeBridge();
  if (bridge.empty() || !IsFile(kPython)) return argv;
  std::vector<std::string> command = {kPython, "-I", bridge, "--run"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

std::uint32_t WarmOfficeStartsForTesting() { return Office().starts(); }
int WarmOfficePidForTesting() { return Office().pid() > 0 ? Office().pid() : 0; }
void SetWarmOfficeEnabledForTesting(bool enabled) { Office().SetEnabled(enabled); }

}  // namespace platform::libreoffice

namespace platform {

void EndKeptApplications() { libreoffice::EndWarmOffice(); }

}  // namespace platform
