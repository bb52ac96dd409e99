/*
 * Writes UTF-16 text to standard output or standard error, through the Win32 API on Windows and
 * through C stdio elsewhere. Neither build keeps state between calls, and a failed write returns
 * nothing to the caller.
 */
#include "cli/console.h"

#include <string>

#include "base/text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

#ifdef _WIN32

bool IsTerminal(Stream stream) {
  HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a stream redirected to a file or pipe
  // gives false.
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void WriteText(Stream stream, std::u16string_view text) {
  HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows UTF-16 whatever its code page.
    while (!text.empty()) {
      // At most 8192 units go out per call: 20000 units take calls of 8192, 8192 and 3616 when
      // each is written whole.
      DWORD chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
      DWORD written = 0;
      if (!WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
      text.remove_prefix(written);
    }
    return;
  }
  std::string bytes = Utf16ToUtf8(text);
  std::size_t done = 0;
  // WriteFile may take fewer bytes than offered, so the loop resumes at `done`; a call that writes
  // nothing ends it instead of spinning.
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return;
    done += written;
  }
}

#else

bool IsTerminal(Stream stream) { return ::isatty(stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO) == 1; }

void WriteText(Stream stream, std::u16string_view text) {
  std::FILE* file = stream == Stream::Out ? stdout : stderr;
  std::string bytes = Utf16ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Progress rewritten in place has no line feed, so without the flush it could sit in a buffer.
  std::fflush(file);
}

#endif
