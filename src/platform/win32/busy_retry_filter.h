// A COM message filter for the thread that drives the office suite. Office
// rejects incoming calls while it is busy (starting up, showing a modal
// state); without a filter the caller sees "call was rejected by callee" at
// once, which for the Visible / DisplayAlerts puts leaves alerts on. The
// filter retries such calls for a bounded time and then lets them fail.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace platform {

// How long one rejected call is retried before it fails.
inline constexpr std::uint32_t kBusyRetryLimitMs = 60 * 1000;

// Registers the filter on the calling thread's single-threaded apartment
// (COM must be initialised there). True when it was registered.
bool InstallBusyRetryFilter();

// Revokes whatever filter the calling thread has; harmless when none.
void RemoveBusyRetryFilter();

// Makes `call` and repeats it while it fails as rejected by a busy server,
// until the retry budget is spent; returns the last result. With the filter
// registered COM repeats the call itself and this sees the rejection only
// once the budget is gone; where COM leaves rejections to the caller (Wine)
// the repeating happens here.
HRESULT CallRetryingWhileBusy(const std::function<HRESULT()>& call);

// Tests only: the retry budget of every filter from now on (0 restores
// kBusyRetryLimitMs).
void SetBusyRetryLimitForTesting(std::uint32_t milliseconds);

}  // namespace platform
