#include "pdf/merge/merge_pdf_files.h"

#include "base/path.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merged_writer.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"

namespace {

// Opens each path in turn (one document held at a time), collects its pages,
// and records a bookmark and the path for every source that contributed
// pages. Skips are logged, never fatal. True when state.pageRefs is not empty.
bool CollectAllSources(PdfMerger& state, const std::vector<std::u16string>& pdfPaths,
                       const std::vector<std::u16string>& titles) {
  // The memory the previous source leaves behind: sources of similar size
  // then reuse one block instead of each paging in a fresh one.
  std::string buffer;
  for (std::size_t i = 0; i < pdfPaths.size(); ++i) {
    const std::u16string& path = pdfPaths[i];
    PdfDocument document;  // released at the end of every iteration, its bytes kept for the next
    struct Recycle {
      PdfDocument& document;
      std::string& buffer;
      ~Recycle() { buffer = document.ReleaseData(); }
    } recycle{document, buffer};
    if (!document.Open(path, buffer)) {
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path, document.error);
      continue;
    }
    const std::size_t before = state.pageRefs.size();
    const bool collected = CollectSourcePages(state, document, path);
    // This source's objects are final: keep only their bytes from here on.
    FlushFinishedObjects(state);
    if (state.body.bytes.size() > kMaxMergedFileBytes) {
      // The merge fails (no file is written): nothing more is read for it.
      LogDiagnostic(u"[PdfMerger] 合并结果超过 4 GiB，停止合并: %s\n", path);
      state.oversized = true;
      return true;
    }
    if (!collected || state.pageRefs.size() == before) {
      LogDiagnostic(u"[PdfMerger] 未找到页面: %s\n", path);
      continue;
    }
    std::u16string title = i < titles.size() && !titles[i].empty() ? titles[i] : PathStem(path);
    state.bookmarks.push_back(Bookmark{std::move(title), state.pageRefs[before].refNum});
    state.mergedSources.push_back(path);
  }
  return !state.pageRefs.empty();
}

}  // namespace

std::int32_t MergePdfFiles(const std::vector<std::u16string>& pdfPaths,
                           const std::vector<std::u16string>& titles, const std::u16string& outputPath,
                           MergeResult& result) {
  result = MergeResult();
  if (pdfPaths.empty() || outputPath.empty()) {
    result.status = MergeNothingToDo;
    return result.status;
  }
  DiagnosticLog::Clear();
  EnablePdfDebugFromEnvironment();
  PdfMerger state;
  if (!CollectAllSources(state, pdfPaths, titles)) {
    result.diagnostics = DiagnosticLog::Copy();
    result.status = MergeNoPages;
    return result.status;
  }
  const std::int32_t pageCount = static_cast<std::int32_t>(state.pageRefs.size());
  const std::int32_t bookmarkCount = static_cast<std::int32_t>(state.bookmarks.size());
  if (state.oversized || !WriteMergedPdf(state, outputPath)) {
    result.diagnostics = DiagnosticLog::Copy();
    result.status = MergeWriteFailed;
    return result.status;
  }
  result.pageCount = pageCount;
  result.bookmarkCount = bookmarkCount;
  result.mergedSources = std::move(state.mergedSources);
  result.diagnostics = DiagnosticLog::Copy();
  result.status = MergeOk;
  return result.status;
}
