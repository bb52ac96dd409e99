// The PDF engine's diagnostic lines: one process-wide list, cleared at the
// start of every merge and handed out in its result. Lines tagged
// "[PdfMerger] " are always recorded; "[dbg] " lines only while g_pdfDebug is
// on. Only the thread running a merge touches the list, so nothing is locked;
// a merge's worker threads write into lists of their own (DiagnosticCapture)
// that the merge appends in source order.
#pragma once

#include <string>
#include <vector>

#include "base/format.h"

// Once on, stays on for the life of the process.
extern bool g_pdfDebug;

class DiagnosticLog {
 public:
  static void Append(std::u16string line);
  static void Clear();
  static const std::vector<std::u16string>& Lines();
  static std::vector<std::u16string> Copy() { return Lines(); }
};

// While alive, the lines this thread appends go to `lines` instead of the
// process-wide list. Captures do not nest.
class DiagnosticCapture {
 public:
  explicit DiagnosticCapture(std::vector<std::u16string>& lines);
  ~DiagnosticCapture();
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;
};

inline constexpr std::size_t kDiagnosticCap = 2047;
inline constexpr std::size_t kDebugDiagnosticCap = 1023;

// Formats (cut at 2047 code units) and appends, always.
template <typename... Args>
void LogDiagnostic(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  DiagnosticLog::Append(FormatCapped<Args...>(kDiagnosticCap, format, args...));
}

// While g_pdfDebug is off, does nothing (and formats nothing); otherwise
// formats (cut at 1023 code units) and appends.
template <typename... Args>
void LogDebugDiagnostic(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  if (!g_pdfDebug) return;
  DiagnosticLog::Append(FormatCapped<Args...>(kDebugDiagnosticCap, format, args...));
}

// Switches g_pdfDebug on when TOLVEX_PDFDBG holds 1 to 7 characters starting
// with the digit 1; otherwise leaves it as it is.
void EnablePdfDebugFromEnvironment();
