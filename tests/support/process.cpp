/*
 * Runs a program as a child process, collects its output through two pipes and holds it to a time
 * limit, with one implementation for Windows and one for POSIX. Windows starts the child suspended
 * inside a job and drains each pipe on a thread; the other side holds the child on a third pipe
 * and watches everything in one poll loop. Both call beforeStart while the child is held, read
 * while it runs so that a full pipe cannot block it, and end its leftover processes before
 * finishing with the output.
 */
#include "support/process.h"

#include <gtest/gtest.h>

#include "base/text.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <thread>
#else
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/posix/program_folder.h"
#endif

namespace {

void FailAtLimit(const std::u16string& program, std::chrono::milliseconds limit) {
  // ADD_FAILURE records the failure without leaving the function, so RunProgram still returns what
  // it collected.
  ADD_FAILURE() << Utf16ToUtf8(program) << " did not end within its time limit of " << limit.count() / 1000.0
                << " s; it was ended with every process it started";
}

// After the program has exited (or was ended), how long its output may stay
// open: a process outside its job or group may hold it.
constexpr std::chrono::seconds kOutputGrace{5};

}  // namespace

#ifdef _WIN32

namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The quoting CommandLineToArgvW undoes.
std::u16string Quote(const std::u16string& arg) {
  // An empty argument needs quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
  std::u16string out = u"\"";
  std::size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only before a quote: there they are doubled and one more escapes the
    // quote, so a\"b is written with three backslashes. Before other characters they stay as they
    // are.
    out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    out.push_back(c);
  }
  // These stand before the closing quote, which they would otherwise escape: a final single
  // backslash is written as two.
  out.append(slashes * 2, u'\\');
  out.push_back(u'"');
  return out;
}

// Builds the child's variables as one block: each entry ends in a null character, and one more
// null ends the block. Inherited entries that an override names are left out, so that no name
// appears twice on their account.
std::u16string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::u16string block;
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
    std::u16string entry(reinterpret_cast<const char16_t*>(p));
    // The search starts at 1 because Windows keeps entries whose name itself begins with an equals
    // sign, such as the current folder of a drive.
    std::size_t eq = entry.find(u'=', 1);
    std::u16string name = ToLowerAscii(entry.substr(0, eq));
    bool overridden = false;
    // Variable names ignore case on Windows, so both sides are lowered first.
    for (const auto& [key, value] : overrides) overridden |= ToLowerAscii(Utf8ToUtf16(key)) == name;
    if (!overridden) {
      block.append(entry);
      block.push_back(u'\0');
    }
  }
  FreeEnvironmentStringsW(env);
  for (const auto& [key, value] : overrides) {
    block.append(Utf8ToUtf16(key + "=" + value));
    block.push_back(u'\0');
  }
  block += u'\0';
  return block;
}

void Drain(HANDLE pipe, std::string* into, const std::function<void(const std::string&)>* onMore) {
  char buf[4096];
  DWORD n = 0;
  // Ends when ReadFile fails, as it does once every write end of the pipe is closed.
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) {
    into->append(buf, n);
    // onMore is null for standard output, and the function it points to may be empty.
    if (onMore && *onMore) (*onMore)(*into);
  }
}

// Sole owner of a Windows handle. Close resets it to null, so closing early and again in the
// destructor is harmless.
struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  void Close() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

}  // namespace

bool ProcessEndsWithin(std::uint32_t pid, std::chrono::milliseconds wait) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;  // no such process any more
  const bool ended = WaitForSingleObject(process, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

std::u16string BesideTestProgram(std::u16string_view name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::u16string path(reinterpret_cast<const char16_t*>(self));
  // Without a separator npos + 1 wraps to 0, which leaves the name alone.
  return path.substr(0, path.find_last_of(u"\\/") + 1) + std::u16string(name);
}

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options) {
  RunResult result;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  Handle outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead.h, &outWrite.h, &sa, 0) || !CreatePipe(&errRead.h, &errWrite.h, &sa, 0)) return result;
  // The child inherits every inheritable handle, but it needs only the write ends; the read ends
  // stay with the test.
  SetHandleInformation(outRead.h, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead.h, HANDLE_FLAG_INHERIT, 0);
  // Every process the program starts joins its job, and the job's last
  // handle closing ends whatever is still in it, even when the test binary
  // itself dies.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.h) return result;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::u16string commandLine = Quote(program);
  for (const std::u16string& a : arguments) {
    commandLine.push_back(u' ');
    commandLine.append(Quote(a));
  }
  std::u16string env = EnvironmentBlock(options.env);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = outWrite.h;
  si.hStdError = errWrite.h;
  PROCESS_INFORMATION pi = {};
  // Suspended, so that the child is put in its job before it can start processes outside it.
  // CreateProcessW may write to the command line, hence the mutable buffer.
  const BOOL started =
      CreateProcessW(Wide(program), reinterpret_cast<wchar_t*>(commandLine.data()), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | (options.newConsole ? CREATE_NEW_CONSOLE : 0),
                     env.data(), options.workingFolder.empty() ? nullptr : Wide(options.workingFolder), &si, &pi);
  // The test's own write ends must go, or the readers would wait for more output after the child
  // has ended.
  outWrite.Close();
  errWrite.Close();
  if (!started) return result;
  Handle process(pi.hProcess), thread(pi.hThread);
  AssignProcessToJobObject(job.h, process.h);
  if (options.beforeStart) options.beforeStart(pi.dwProcessId);
  ResumeThread(thread.h);

  std::thread errReader(Drain, errRead.h, &result.err, &options.onError);
  std::thread outReader(Drain, outRead.h, &result.out, nullptr);
  const auto limit = static_cast<DWORD>(options.limit.count());
  if (WaitForSingleObject(process.h, limit) != WAIT_OBJECT_0) {
    result.timedOut = true;
    TerminateJobObject(job.h, 1);
    // Ending a job does not wait for its processes, so this gives the child time to go before its
    // exit code is read.
    WaitForSingleObject(process.h, static_cast<DWORD>(kOutputGrace.count() * 1000));
    FailAtLimit(program, options.limit);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.h, &code);
  result.exitCode = static_cast<int>(code);
  // What the program left running in its job would hold the pipes open.
  TerminateJobObject(job.h, 1);
  // result.err and result.out belong to the reader threads until these joins.
  errReader.join();
  outReader.join();
  return result;
}

#else

bool ProcessEndsWithin(std::uint32_t pid, std::chrono::milliseconds wait) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  // ESRCH means there is no such process, so it has ended; after another error its state is
  // unknown and the answer is false.
  if (fd < 0) return errno == ESRCH;
  pollfd p = {fd, POLLIN, 0};
  // A pidfd becomes readable when its process exits; 0 from poll means the wait ran out.
  const bool ended = ::poll(&p, 1, static_cast<int>(wait.count())) == 1;
  ::close(fd);
  return ended;
}

std::u16string BesideTestProgram(std::u16string_view name) {
  return Utf8ToUtf16(platform::ProgramFolder() + "/") + std::u16string(name);
}

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options) {
  RunResult result;
  // Everything the child needs is built before fork: after it, only exec.
  std::string path = Utf16ToUtf8(program);
  std::vector<std::string> args = {path};
  for (const std::u16string& a : arguments) args.push_back(Utf16ToUtf8(a));
  // These pointers lead into the strings of args, which must not grow or change from here on.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool overridden = false;
    // Comparing with the equals sign included keeps an override of PATH from removing PATH_INFO.
    for (const auto& [key, value] : options.env) overridden |= entry.compare(0, key.size() + 1, key + "=") == 0;
    if (!overridden) envs.push_back(entry);
  }
  for (const auto& [key, value] : options.env) envs.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string cwd = Utf16ToUtf8(options.workingFolder);
  int out[2], err[2], go[2];
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 1 and 2
  // lack the flag and survive.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own, which the limit ends as a whole.
    ::setpgid(0, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(go[1]);  // its end of file is the go-ahead; the other ends close at exec
    char c;
    // End of file returns 0 and ends the loop; an interrupted read returns -1 and is tried again.
    while (::read(go[0], &c, 1) < 0) {
    }
    // The child can report trouble here only by its exit code: 126 if the folder cannot be
    // entered, 127 if execve returns.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(go[0]);
  if (pid < 0) {
    for (int fd : {out[0], err[0], go[1]}) ::close(fd);
    return result;
  }
  ::setpgid(pid, pid);  // both sides set it: whichever runs first
  if (options.beforeStart) options.beforeStart(static_cast<std::uint32_t>(pid));
  ::close(go[1]);  // end of file: the child goes on

  // Readable once the child has exited.
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + options.limit;
  // poll skips negative descriptors, so an entry is retired by setting its fd to -1. A failed
  // pidfd_open starts out that way.
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {exited, POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = 2;
  bool ended = false;  // without a pidfd, the end of its output tells
  bool afterExit = false;
  // Runs until the child has ended and both pipes are closed, or until the deadline passes with
  // nothing left to try.
  for (;;) {
    if (ended && open == 0) break;
    if (ended && !afterExit) {
      // Only the grace for whatever else holds the pipes is left.
      afterExit = true;
      // The grace can shorten the wait but not extend it: with 100 s left it becomes 5 s, with 2 s
      // left it stays 2 s.
      deadline = std::min(deadline, Clock::now() + kOutputGrace);
      // Its group, left running, would hold them.
      ::kill(-pid, SIGKILL);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      // The first expiry with the child still running kills it and allows one more grace period to
      // collect its output and exit. A second expiry, or one after the exit, leaves the loop.
      if (!ended && !result.timedOut) {
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        FailAtLimit(program, options.limit);
        deadline = Clock::now() + kOutputGrace;
        continue;
      }
      break;
    }
    if (::poll(fds, 3, static_cast<int>(std::min<long long>(left, INT_MAX))) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed write end may be reported as POLLHUP without POLLIN; the read then returns 0 and
      // retires the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
        if (i == 1 && options.onError) options.onError(result.err);
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & POLLIN)) {
      ended = true;
      // An exited process keeps its pidfd readable, so polling it further would make the loop
      // spin. The descriptor itself stays in exited and is closed below.
      fds[2].fd = -1;
    }
    if (exited < 0 && open == 0) ended = true;
  }
  for (int i = 0; i < 2; ++i)
    if (fds[i].fd >= 0) ::close(fds[i].fd);
  if (exited >= 0) ::close(exited);
  int status = 0;
  // Collected only now: until then the exited child keeps its pid reserved, so the kill calls
  // above cannot hit an unrelated process that was given the same number.
  if (::waitpid(pid, &status, 0) == pid) {
    // A child ended by SIGKILL, signal 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

#endif
