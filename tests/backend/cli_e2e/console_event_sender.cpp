// Delivers a console event to a process that has a console of its own (one
// started with CREATE_NEW_CONSOLE), as a user at that console would:
//   console_event_sender PID ctrl-c      Ctrl-C to every process of that console
//   console_event_sender PID ctrl-break  Ctrl-Break, likewise
//   console_event_sender PID close       the console window's close button
// Exit status 0 when the event was sent, 1 when it could not be. Once the
// event is out it writes "sent" to standard error, before it waits for the
// target to end after a close.
#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

HANDLE g_err = nullptr;

void SaySent() {
  DWORD written = 0;
  WriteFile(g_err, "sent\n", 5, &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 1;
  g_err = GetStdHandle(STD_ERROR_HANDLE);  // before the consoles change
  const DWORD pid = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  // Joining the target's console means leaving ours (a process has one).
  FreeConsole();
  if (!AttachConsole(pid)) return 1;
  const bool ctrlC = std::wcscmp(argv[2], L"ctrl-c") == 0;
  if (ctrlC || std::wcscmp(argv[2], L"ctrl-break") == 0) {
    SetConsoleCtrlHandler(nullptr, TRUE);  // this process itself ignores Ctrl-C
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);  // and Ctrl-Break
    const BOOL sent = GenerateConsoleCtrlEvent(ctrlC ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0);
    FreeConsole();
    if (sent) SaySent();
    return sent ? 0 : 1;
  }
  if (std::wcscmp(argv[2], L"close") == 0) {
    HANDLE target = OpenProcess(SYNCHRONIZE, FALSE, pid);
    HWND window = GetConsoleWindow();
    FreeConsole();  // before the close, which would end this process too
    const bool sent = window && PostMessageW(window, WM_CLOSE, 0, 0);
    if (sent) SaySent();
    // Until the target has ended (or a while): under Wine 8 a close posted
    // by a process that then exits at once was seen to have no effect.
    if (target) {
      WaitForSingleObject(target, 10000);
      CloseHandle(target);
    }
    return sent ? 0 : 1;
  }
  return 1;
}
