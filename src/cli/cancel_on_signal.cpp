#include "cli/cancel_on_signal.h"

#include <atomic>
#include <functional>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/interrupt.h"
#endif

namespace {

// Read by the handler, which may run on any thread (or, on Windows, on a
// thread the system makes for it); BatchCancel::Request is lock-free.
std::atomic<BatchCancel*> g_cancel{nullptr};
// Called after the first request; set while a handler is installed.
std::function<void()> g_cancelled;
std::atomic<bool> g_told{false};

void RequestCancel(BatchCancel* cancel) {
  if (!cancel) return;
  cancel->Request();
  if (g_cancelled && !g_told.exchange(true)) g_cancelled();
}

#ifdef _WIN32

// Set once the batch has returned (manual reset: every waiter sees it).
HANDLE g_batchEnded = nullptr;
// Set by an event that ends the process.
std::atomic<bool> g_ending{false};

// Windows gives a handler about five seconds after the console's close
// before it ends the process itself; the cleanup needs a moment of them.
constexpr DWORD kBatchStopWaitMs = 3000;

#endif

}  // namespace

#ifdef _WIN32

BOOL WINAPI CancelOnConsoleControl(DWORD event) {
  BatchCancel* cancel = g_cancel.load();
  if (event == CTRL_C_EVENT) {
    RequestCancel(cancel);
    return TRUE;
  }
  if (event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT &&
      event != CTRL_SHUTDOWN_EVENT)
    return FALSE;
  // The process ends with this event. Ended at once, it would cut image
  // workers off inside GDI+ and files off half written in the folders the
  // cleanup removes; so the batch stops first, as its cancel button stops
  // it, and only then does the next handler, the interruption cleanup,
  // remove the folders and end the process.
  g_ending.store(true);
  if (cancel) {
    RequestCancel(cancel);
    WaitForSingleObject(g_batchEnded, kBatchStopWaitMs);
  }
  return FALSE;
}

#else

namespace {

// Called on the interruption cleanup's thread (platform/interrupt.h), which
// takes SIGINT: the first Ctrl-C cancels, a second one cleans up and exits.
void OnInterrupt() { RequestCancel(g_cancel.load()); }

}  // namespace

#endif

CancelOnSignal::CancelOnSignal(std::shared_ptr<BatchCancel> cancel, std::function<void()> cancelled)
    : cancel_(std::move(cancel)) {
  g_cancelled = std::move(cancelled);
  g_told.store(false);
  g_cancel.store(cancel_.get());
#ifdef _WIN32
  if (!g_batchEnded) g_batchEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(g_batchEnded);
  SetConsoleCtrlHandler(CancelOnConsoleControl, TRUE);
#else
  platform::SetInterruptCancel(OnInterrupt);
#endif
}

CancelOnSignal::~CancelOnSignal() {
#ifdef _WIN32
  SetConsoleCtrlHandler(CancelOnConsoleControl, FALSE);
#else
  platform::SetInterruptCancel(nullptr);
#endif
  g_cancel.store(nullptr);
  g_cancelled = nullptr;
}

void CancelOnSignal::BatchEnded() {
#ifdef _WIN32
  SetEvent(g_batchEnded);
  // The cleanup ends the process with the event's own status.
  if (g_ending.load()) Sleep(INFINITE);
#endif
}
