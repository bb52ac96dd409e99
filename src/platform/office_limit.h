// The time one office conversion may take, a setting of the batch, and
// whether the last conversion was ended at it. The backends enforce the
// limit (the LibreOffice run's process group is killed, the Windows
// application's process is ended) and note that they did; the converter
// then names the limit in its failure text.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

inline constexpr std::uint32_t kDefaultOfficeTimeLimitSeconds = 180;

namespace office_limit_detail {
inline std::atomic<std::uint32_t> g_seconds{kDefaultOfficeTimeLimitSeconds};
inline std::atomic<bool> g_reached{false};
}  // namespace office_limit_detail

// At the start of a batch, on its worker thread; 0 sets the default.
inline void SetOfficeTimeLimitSeconds(std::uint32_t seconds) noexcept {
  office_limit_detail::g_seconds.store(seconds ? seconds : kDefaultOfficeTimeLimitSeconds);
}
inline std::uint32_t OfficeTimeLimitSeconds() noexcept { return office_limit_detail::g_seconds.load(); }

// The backend ended a conversion because the limit passed (not for a cancel).
// Any thread.
inline void NoteOfficeTimeLimitReached() noexcept { office_limit_detail::g_reached.store(true); }
// Before each conversion, on the converting thread.
inline void ClearOfficeTimeLimitReached() noexcept { office_limit_detail::g_reached.store(false); }
inline bool OfficeTimeLimitReached() noexcept { return office_limit_detail::g_reached.load(); }

}  // namespace platform
