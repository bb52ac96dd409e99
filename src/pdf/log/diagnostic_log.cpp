/*
 * Collects diagnostic lines in one process-wide list, unless the appending thread has redirected
 * its own through a DiagnosticCapture.
 */
#include "pdf/log/diagnostic_log.h"

#include "platform/fs.h"

bool g_pdfDebug = false;

namespace {
// Built on first use, so a line logged during static initialisation already finds the list.
std::vector<std::u16string>& Store() {
  static std::vector<std::u16string> lines;
  return lines;
}

thread_local std::vector<std::u16string>* t_capture = nullptr;
}  // namespace

DiagnosticCapture::DiagnosticCapture(std::vector<std::u16string>& lines) { t_capture = &lines; }
DiagnosticCapture::~DiagnosticCapture() { t_capture = nullptr; }

void DiagnosticLog::Append(std::u16string line) { (t_capture ? *t_capture : Store()).push_back(std::move(line)); }
// Clear and Lines ignore a capture and act on the process-wide list.
void DiagnosticLog::Clear() { Store().clear(); }
const std::vector<std::u16string>& DiagnosticLog::Lines() { return Store(); }

void EnablePdfDebugFromEnvironment() {
  char buffer[8] = {};
  std::uint32_t n = platform::GetEnvironment("TOLVEX_PDFDBG", buffer, sizeof buffer);
  if (n >= 1 && n <= 7 && buffer[0] == '1') g_pdfDebug = true;
}
