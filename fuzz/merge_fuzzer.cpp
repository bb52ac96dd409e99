// Whatever the bytes: load, collect the pages through every fallback road,
// write the merged file to memory. The merged bytes must load again and give
// back exactly the pages that went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merged_writer.h"
#include "pdf/merge/page_collection.h"
#include "pdf/read/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiagnosticLog::Clear();
  // Odd sizes also format the debug lines.
  g_pdfDebug = (size & 1) != 0;
  PdfDocument document;
  if (!document.OpenFromBytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  PdfMerger state;
  if (!CollectSourcePages(state, document, u"fuzz.pdf")) {
    if (!state.pageRefs.empty()) __builtin_trap();  // false means no page was added
    return 0;
  }
  state.bookmarks.push_back(Bookmark{u"书签\U0001F600", state.pageRefs.front().refNum});
  const std::size_t pages = state.pageRefs.size();
  FlushFinishedObjects(state);
  std::string_view merged = FinishMergedPdf(state);
  if (merged.empty()) __builtin_trap();

  PdfDocument again;
  PdfMerger check;
  if (!again.OpenFromBytes(std::string(merged))) __builtin_trap();
  DiagnosticLog::Clear();
  if (!CollectPagesFromCatalog(check, again, nullptr) || check.pageRefs.size() != pages) __builtin_trap();
  return 0;
}
