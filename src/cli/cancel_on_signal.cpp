#include "cli/cancel_on_signal.h"

#include <atomic>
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

#ifdef _WIN32

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;  // others keep their usual meaning
  if (BatchCancel* cancel = g_cancel.load()) cancel->Request();
  return TRUE;
}

#else

// Called on the interruption cleanup's thread (platform/interrupt.h), which
// takes SIGINT: the first Ctrl-C cancels, a second one cleans up and exits.
void OnInterrupt() {
  if (BatchCancel* cancel = g_cancel.load()) cancel->Request();
}

#endif

}  // namespace

CancelOnSignal::CancelOnSignal(std::shared_ptr<BatchCancel> cancel) : cancel_(std::move(cancel)) {
  g_cancel.store(cancel_.get());
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  platform::SetInterruptCancel(OnInterrupt);
#endif
}

CancelOnSignal::~CancelOnSignal() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
#else
  platform::SetInterruptCancel(nullptr);
#endif
  g_cancel.store(nullptr);
}
