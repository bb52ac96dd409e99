/*
 * Runs a program to its end and captures its standard output and error, with one implementation
 * for Windows and one for POSIX. Both prepare arguments and environment before the start, hold the
 * child back while beforeStart gets its process id, then read both pipes side by side until they
 * end, and only then wait for the exit code. Reading one pipe after the other could hang: a child
 * blocked on the full pipe nobody reads never closes the other. If the pipes cannot be made, the
 * result keeps its exit code of -1.
 */
#include "process.h"

#include "base/text.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>

#include "platform/win32/wide.h"
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

#ifdef _WIN32

namespace {

// The quoting CommandLineToArgvW undoes.
std::u16string Quote(const std::u16string& arg) {
  // An empty argument still needs quotes, or it would vanish from the command line. Backslashes
  // alone need none: C:\a passes unchanged.
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
  std::u16string out = u"\"";
  std::size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only before a quote: one backslash and a quote become three
    // backslashes and a quote, while in C:\my dir the backslash stays single.
    out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    out.push_back(c);
  }
  // The closing quote follows, so a trailing run is doubled; otherwise its last backslash would
  // escape that quote.
  out.append(slashes * 2, u'\\');
  out.push_back(u'"');
  return out;
}

// Each entry ends in a NUL and one more NUL ends the block. Names are compared without ASCII case,
// as Windows does, so an override of PATH replaces an inherited Path.
std::u16string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::u16string block;
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
    std::u16string entry = FromWide(p);
    // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose names begin
    // with an equals sign.
    std::size_t eq = entry.find(u'=', 1);
    std::u16string name = ToLowerAscii(entry.substr(0, eq));
    bool overridden = false;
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

void Drain(HANDLE pipe, std::string* into) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) into->append(buf, n);
}

}  // namespace

std::u16string BesideTestProgram(std::u16string_view name) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::u16string path = FromWide(self);
  // Without a separator, npos + 1 wraps to 0 and the bare name is returned.
  return path.substr(0, path.find_last_of(u"\\/") + 1) + std::u16string(name);
}

std::u16string TolvexPdfPath() { return BesideTestProgram(u"tolvex-pdf.exe"); }

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options) {
  RunResult result;
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &sa, 0) || !CreatePipe(&errRead, &errWrite, &sa, 0)) return result;
  // All four handles were created inheritable; the child should get only the write ends.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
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
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi = {};
  BOOL started = CreateProcessW(WidePtr(program), WidePtr(commandLine), nullptr, nullptr, TRUE,
                                CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                                    (options.newConsole ? CREATE_NEW_CONSOLE : 0),
                                env.data(),
                                options.workingFolder.empty() ? nullptr : WidePtr(options.workingFolder), &si, &pi);
  // A pipe ends only when its last writer closes, so our copies must go before reading starts.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    if (options.beforeStart) options.beforeStart(pi.dwProcessId);
    ResumeThread(pi.hThread);
    if (options.beforeReading) options.beforeReading();
    std::thread errReader(Drain, errRead, &result.err);
    Drain(outRead, &result.out);
    errReader.join();
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return result;
}

#else

std::u16string TolvexPdfPath() { return Utf8ToUtf16(TOLVEX_PDF_EXE); }

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options) {
  RunResult result;
  // Everything the child needs is built before fork: after it, only exec.
  std::string path = Utf16ToUtf8(program);
  std::vector<std::string> args = {path};
  for (const std::u16string& a : arguments) args.push_back(Utf16ToUtf8(a));
  // These pointers lead into the strings of args, which must not change from here on.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool overridden = false;
    // The equals sign is part of the comparison, so overriding TMP leaves TMPDIR alone.
    for (const auto& [key, value] : options.env) overridden |= entry.compare(0, key.size() + 1, key + "=") == 0;
    if (!overridden) envs.push_back(entry);
  }
  for (const auto& [key, value] : options.env) envs.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string cwd = Utf16ToUtf8(options.workingFolder);
  int out[2], err[2], go[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(go) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::close(go[1]);
    // Nothing is ever written to this pipe: read returns 0 once the parent closes its end, and a
    // negative result is tried again. The child's own write end had to be closed first, or the end
    // would never come.
    char c;
    while (::read(go[0], &c, 1) < 0) {
    }
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ::close(go[0]);
  if (pid > 0 && options.beforeStart) options.beforeStart(static_cast<std::uint32_t>(pid));
  ::close(go[1]);  // end of file: the child goes on
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open = 2;
  while (pid > 0 && open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    // A death by signal is reported as shells do: SIGKILL, 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

#endif
