// A program that fails the way a program under test can, for the tests of the
// test road itself (run_program_test.cpp):
//   misbehaving_program crash   reads through a null pointer
//   misbehaving_program hang    starts `misbehaving_program sleep`, prints that
//                               child's process id, and sleeps for ever
//   misbehaving_program sleep   sleeps for ever
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

[[noreturn]] void SleepForEver() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

unsigned long StartSleepingChild(const char* self) {
#ifdef _WIN32
  (void)self;
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t commandLine[MAX_PATH + 16];
  swprintf(commandLine, MAX_PATH + 16, L"\"%ls\" sleep", path);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(path, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
#else
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(self, self, "sleep", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child > 0 ? static_cast<unsigned long>(child) : 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (std::strcmp(argv[1], "crash") == 0) {
    volatile int* nowhere = nullptr;
    return *nowhere;
  }
  if (std::strcmp(argv[1], "sleep") == 0) SleepForEver();
  if (std::strcmp(argv[1], "hang") == 0) {
    std::printf("%lu\n", StartSleepingChild(argv[0]));
    std::fflush(stdout);
    SleepForEver();
  }
  return 2;
}
