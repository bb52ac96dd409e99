// Ending an image conversion early. A cancelled batch asks, and the long
// steps of a conversion look between their pieces (each segment the deflater
// compresses, each band of rows read from the canvas, each block of the
// file a decoder reads where the backend allows it), so that a batch of large images stops within a fraction of
// a second instead of finishing the images in hand. The request stays until
// the next batch clears it; a conversion that meets it fails, and the batch
// counts it as not done.
#pragma once

#include <atomic>

namespace platform {

namespace conversion_abort_detail {
inline std::atomic<bool> g_requested{false};
}  // namespace conversion_abort_detail

// Any thread; lock-free, safe in a signal handler.
inline void RequestConversionAbort() noexcept { conversion_abort_detail::g_requested.store(true); }
inline bool ConversionAbortRequested() noexcept {
  return conversion_abort_detail::g_requested.load(std::memory_order_relaxed);
}
// At the start of a batch, on its worker thread.
inline void ClearConversionAbort() noexcept { conversion_abort_detail::g_requested.store(false); }

}  // namespace platform
