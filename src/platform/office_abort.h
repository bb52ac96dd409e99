// Ending an office conversion early. A conversion by the office suite is one
// long blocking call on the worker thread (a LibreOffice run on Linux, a COM
// call on Windows), bounded by its time limit. A cancelled batch asks the
// backend to treat that limit as reached now: the LibreOffice run's process
// group is killed, the Office process the COM backend started is ended. The request stays until the
// next batch clears it, so later calls of the same conversion fail at once.
#pragma once

#include <atomic>

namespace platform {

namespace office_abort_detail {
inline std::atomic<bool> g_requested{false};
// Set by a backend that must do more than note the request (Windows ends the
// Office process it started); called on the requesting thread.
inline std::atomic<void (*)()> g_hook{nullptr};
}  // namespace office_abort_detail

// Any thread; lock-free, and on Linux safe in a signal handler (no hook is set
// there).
inline void RequestOfficeAbort() noexcept {
  office_abort_detail::g_requested.store(true);
  if (void (*hook)() = office_abort_detail::g_hook.load()) hook();
}
inline bool OfficeAbortRequested() noexcept { return office_abort_detail::g_requested.load(); }
// At the start of a batch, on its worker thread.
inline void ClearOfficeAbort() noexcept { office_abort_detail::g_requested.store(false); }

}  // namespace platform
