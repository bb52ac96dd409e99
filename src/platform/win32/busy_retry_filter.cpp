#include "platform/win32/busy_retry_filter.h"

#include <windows.h>
#include <objbase.h>

#include <atomic>

#include "platform/win32/com_implementation.h"

namespace platform {
namespace {

std::atomic<std::uint32_t> g_retryLimitMs{kBusyRetryLimitMs};

// Pause between retries: short enough that a call goes through soon after
// the server is free, long enough not to flood a busy server.
constexpr DWORD kRetryPauseMs = 250;

class BusyRetryFilter final : public ComImplementation<IMessageFilter, IID_IMessageFilter> {
 public:
  // The worker serves no objects of its own; whatever arrives is handled.
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }

  // Both "retry later" and a plain rejection are what Office answers while
  // busy; returning -1 lets the call fail with the rejection.
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override {
    if (rejectType != SERVERCALL_RETRYLATER && rejectType != SERVERCALL_REJECTED) return static_cast<DWORD>(-1);
    if (elapsedMs >= g_retryLimitMs.load()) return static_cast<DWORD>(-1);
    return kRetryPauseMs;
  }

  // Keep dispatching the thread's messages while a call waits, as COM's
  // default does, so that nothing queued for the thread is lost.
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

}  // namespace

bool InstallBusyRetryFilter() {
  auto* filter = new BusyRetryFilter();
  IMessageFilter* previous = nullptr;
  HRESULT hr = CoRegisterMessageFilter(filter, &previous);
  filter->Release();  // the apartment holds its own reference when registered
  if (previous) previous->Release();
  return SUCCEEDED(hr);
}

void RemoveBusyRetryFilter() {
  IMessageFilter* previous = nullptr;
  if (SUCCEEDED(CoRegisterMessageFilter(nullptr, &previous)) && previous) previous->Release();
}

HRESULT CallRetryingWhileBusy(const std::function<HRESULT()>& call) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    HRESULT hr = call();
    if (hr != RPC_E_CALL_REJECTED && hr != RPC_E_SERVERCALL_RETRYLATER) return hr;
    if (GetTickCount64() - start >= g_retryLimitMs.load()) return hr;
    Sleep(kRetryPauseMs);
  }
}

void SetBusyRetryLimitForTesting(std::uint32_t milliseconds) {
  g_retryLimitMs = milliseconds ? milliseconds : kBusyRetryLimitMs;
}

}  // namespace platform
