#include "platform/win32/office_time_limit.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>

#include "platform/office_limit.h"

namespace platform {
namespace {

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// The file name of the program in a LocalServer32 command line, lower case:
// `"C:\Program Files\...\WINWORD.EXE" /Automation` and the unquoted form
// with spaces in the folder names both give "winword.exe".
std::wstring ProgramName(const std::wstring& command) {
  std::wstring program;
  if (!command.empty() && command[0] == L'"') {
    std::size_t end = command.find(L'"', 1);
    program = command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
  } else {
    std::wstring lower = Lower(command);
    std::size_t exe = lower.find(L".exe");
    program = exe == std::wstring::npos ? command.substr(0, command.find(L' ')) : command.substr(0, exe + 4);
  }
  std::size_t slash = program.find_last_of(L"\\/");
  if (slash != std::wstring::npos) program.erase(0, slash + 1);
  return Lower(program);
}

std::wstring LocalServerProgram(const CLSID& clsid) {
  wchar_t guid[64] = {};
  if (StringFromGUID2(clsid, guid, 64) == 0) return {};
  std::wstring key = L"CLSID\\" + std::wstring(guid) + L"\\LocalServer32";
  wchar_t value[2048] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return {};
  return ProgramName(value);
}

// The deadlines alive now, for a cancel to end their processes.
std::mutex& LivingMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<OfficeDeadline*>& Living() {
  static std::vector<OfficeDeadline*> living;
  return living;
}

}  // namespace

std::vector<DWORD> LocalServerProcesses(const CLSID& clsid) {
  std::vector<DWORD> ids;
  std::wstring program = LocalServerProgram(clsid);
  if (program.empty()) return ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (Lower(entry.szExeFile) == program) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::shared_ptr<OfficeDeadline> OfficeDeadline::ForNewProcess(const std::vector<DWORD>& before,
                                                              const std::vector<DWORD>& after) {
  std::vector<DWORD> started;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
  // Two new instances at once (the user started one too) cannot be told
  // apart; ending the wrong one would lose the user's work.
  if (started.size() != 1) return nullptr;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               started[0]);
  if (!process) return nullptr;
  return std::make_shared<OfficeDeadline>(process, OfficeTimeLimitSeconds() * 1000u);
}

OfficeDeadline::OfficeDeadline(HANDLE process, std::uint32_t limitMs) : process_(process) {
  {
    std::lock_guard<std::mutex> lock(LivingMutex());
    Living().push_back(this);
  }
  if (!CreateTimerQueueTimer(&timer_, nullptr, &OfficeDeadline::Expire, this, limitMs, 0,
                             WT_EXECUTEDEFAULT | WT_EXECUTEONLYONCE))
    timer_ = nullptr;
}

OfficeDeadline::~OfficeDeadline() {
  if (timer_) DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
  {
    std::lock_guard<std::mutex> lock(LivingMutex());
    std::erase(Living(), this);
  }
  CloseHandle(process_);
}

void OfficeDeadline::EndAllNow() {
  std::lock_guard<std::mutex> lock(LivingMutex());
  for (OfficeDeadline* deadline : Living()) TerminateProcess(deadline->process_, ERROR_CANCELLED);
}

void CALLBACK OfficeDeadline::Expire(void* self, BOOLEAN) {
  // The handle was opened while the process was ours, so the id cannot have
  // been reused by another program since.
  if (TerminateProcess(static_cast<OfficeDeadline*>(self)->process_, ERROR_TIMEOUT)) NoteOfficeTimeLimitReached();
}

}  // namespace platform
