/*
 * Collects passwords as SecretText from a file, from standard input or from the terminal, with
 * separate input functions for Windows and POSIX. File and standard input are gathered into one
 * byte string, which PasswordLines splits and then wipes. A typed line goes another way:
 * ReadHiddenLine opens the console or /dev/tty itself, so prompting works even while the standard
 * streams are redirected, and it puts the terminal's old mode back once the wait ends.
 */
#include "cli/password_input.h"

#include "base/text.h"
#include "platform/crypto.h"
#include "platform/fs.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// How often a wait for the typed line looks at `stop`.
constexpr int kStopPollMilliseconds = 100;

}  // namespace

// Cuts at each line feed and drops one carriage return before it, so "a\r\n\r\nb" gives "a" and
// "b". Spaces are kept, since they may belong to a password.
std::vector<SecretText> PasswordLines(std::string& bytes) {
  std::vector<SecretText> lines;
  std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::size_t stop = end;
    if (stop > at && bytes[stop - 1] == '\r') --stop;
    if (stop > at) lines.emplace_back(Utf8ToUtf16(std::string_view(bytes).substr(at, stop - at)));
    at = end + 1;
  }
  platform::WipeBytes(bytes);
  return lines;
}

bool ReadPasswordFile(const std::u16string& path, std::vector<SecretText>& passwords) {
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != platform::ReadStatus::Ok) {
    platform::WipeBytes(bytes);
    return false;
  }
  // Replaces the list rather than adding to it; a file of empty lines gives an empty list and
  // still counts as read.
  passwords = PasswordLines(bytes);
  return true;
}

#ifdef _WIN32

bool ReadPasswordsFromInput(std::vector<SecretText>& passwords) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  bool ok = true;
  while (true) {
    if (!ReadFile(input, chunk, sizeof(chunk), &read, nullptr)) {
      // A pipe reports its end as this error, not as a read of zero bytes, so it counts as
      // success.
      ok = GetLastError() == ERROR_BROKEN_PIPE;  // the writer closed its end
      break;
    }
    if (read == 0) break;
    bytes.append(chunk, read);
  }
  SecureZeroMemory(chunk, sizeof(chunk));
  // Lines read before a failure are still handed over; only the result tells the caller that the
  // input broke off.
  passwords = PasswordLines(bytes);
  return ok;
}

bool InputIsTerminal() {
  DWORD mode = 0;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false.
  return input && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
}

void WriteToTerminal(std::u16string_view text) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(out);
}

// Takes one whole line in the console's line mode. `line` is set only when the result is true; a
// bare Enter counts as an empty line given.
bool ReadHiddenLine(std::u16string_view prompt, SecretText& line, const std::function<bool()>& stop) {
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (!GetConsoleMode(in, &mode)) {
    CloseHandle(in);
    return false;
  }
  // Echo goes off before the prompt shows: nothing typed after it is seen.
  SetConsoleMode(in, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
  WriteToTerminal(prompt);
  bool got = false;
  // An empty `stop` is never called; otherwise it is asked before each wait, and a wait without
  // input returns after 100 ms to ask again.
  while (!stop || !stop()) {
    if (WaitForSingleObject(in, kStopPollMilliseconds) != WAIT_OBJECT_0) continue;
    wchar_t buffer[512];
    DWORD read = 0;
    if (!ReadConsoleW(in, buffer, 512, &read, nullptr) || read == 0) break;
    std::u16string text(reinterpret_cast<const char16_t*>(buffer), read);
    SecureZeroMemory(buffer, sizeof(buffer));
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    line = SecretText(std::move(text));
    got = true;
    break;
  }
  // Each way out of the loop passes here, so echo comes back after a cancel as well.
  SetConsoleMode(in, mode);
  CloseHandle(in);
  WriteToTerminal(u"\r\n");
  return got;
}

#else

bool ReadPasswordsFromInput(std::vector<SecretText>& passwords) {
  std::string bytes;
  bytes.reserve(4096);
  char chunk[4096];
  bool ok = true;
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  // Writes through a volatile pointer stay even though the array is not read again; a plain fill
  // could be optimised away.
  for (char& c : chunk) *static_cast<volatile char*>(&c) = 0;
  passwords = PasswordLines(bytes);
  return ok;
}

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void WriteToTerminal(std::u16string_view text) {
  const int tty = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return;
  const std::string bytes = Utf16ToUtf8(text);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(tty, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(tty);
}

bool ReadHiddenLine(std::u16string_view prompt, SecretText& line, const std::function<bool()>& stop) {
  // The terminal itself, not standard input: what is typed never passes
  // through a pipe or the shell.
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return false;
  termios old{};
  if (::tcgetattr(tty, &old) != 0) {
    ::close(tty);
    return false;
  }
  // Echo goes off before the prompt shows (what was typed ahead is
  // dropped): nothing typed after it is seen.
  termios hidden = old;
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // In canonical mode the terminal handles erasing and hands over the line only after Enter.
  hidden.c_lflag |= ICANON;
  ::tcsetattr(tty, TCSAFLUSH, &hidden);
  WriteToTerminal(prompt);
  std::string bytes;
  bytes.reserve(1024);  // so that no grown copy is left behind unwiped
  bool got = false;
  while (!stop || !stop()) {
    pollfd wait{tty, POLLIN, 0};
    const int ready = ::poll(&wait, 1, kStopPollMilliseconds);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0) break;
    char c = 0;
    const ssize_t n = ::read(tty, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal's end
    if (c == '\n') {
      got = true;
      break;
    }
    bytes.push_back(c);
    c = 0;
  }
  ::tcsetattr(tty, TCSAFLUSH, &old);
  ::close(tty);
  WriteToTerminal(u"\n");
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  // After a cancel or at the terminal's end the partial line is dropped and `line` stays as it
  // was.
  if (got) line = SecretText(Utf8ToUtf16(bytes));
  platform::WipeBytes(bytes);
  return got;
}

#endif
