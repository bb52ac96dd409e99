// The time limit of one office conversion. Any dialog the invisible
// application raises (a password prompt, a file locked elsewhere, a first-run
// or activation prompt) blocks the call that caused it forever. So the
// process our CoCreateInstance started is found by its id and, when the file
// is not done in time, ended: the blocked call then returns with a failure and
// the batch goes on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// The ids of the running processes whose image is the local server of
// `clsid` (its LocalServer32 program, for example WINWORD.EXE). Empty when
// the class has no local server program.
std::vector<DWORD> LocalServerProcesses(const CLSID& clsid);

// Ends one process when the limit passes, unless it is destroyed first, or
// at once when the batch is cancelled: one road for both, so that the call
// blocked on that process returns with a failure either way.
class OfficeDeadline {
 public:
  // Picks the one process in `after` that is not in `before`: the instance
  // this creation started. Null when there is none (the call joined an
  // instance that was already running, which is never ended) or when it is
  // not clear which one it is.
  static std::shared_ptr<OfficeDeadline> ForNewProcess(const std::vector<DWORD>& before,
                                                       const std::vector<DWORD>& after);

  OfficeDeadline(HANDLE process, std::uint32_t limitMs);
  // Cancels the timer (waiting for a running callback) and closes the process
  // handle; the process is left alone.
  ~OfficeDeadline();
  OfficeDeadline(const OfficeDeadline&) = delete;
  OfficeDeadline& operator=(const OfficeDeadline&) = delete;

  // Ends every process a living deadline watches, now (any thread): what a
  // cancelled batch asks of the suite. An instance we joined has none and
  // is never ended.
  static void EndAllNow();

 private:
  static void CALLBACK Expire(void* self, BOOLEAN);
  HANDLE process_;
  HANDLE timer_ = nullptr;
};

}  // namespace platform
