#include "pdf/merge/merge_pdf_files.h"

#include "base/path.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merged_writer.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"

namespace {

// Unresolved references named one by one up to this many per source; the
// rest are counted in one line.
constexpr std::size_t kNamedUnresolvedImports = 10;

void LogOpenRecovery(const PdfDocument& document, const std::u16string& path) {
  const std::int32_t entries = static_cast<std::int32_t>(document.xref.size());
  if (document.recovery == PdfDocument::Recovery::Rebuilt) {
    LogDiagnostic(u"[PdfMerger] 打开时扫描重建xref: %s 原因=%s xref条目=%d\n", path, document.recoveryReason,
                  entries);
  } else if (document.recovery == PdfDocument::Recovery::ChainPatched) {
    LogDiagnostic(u"[PdfMerger] xref链中断，已读部分由扫描补全: %s xref条目=%d\n", path, entries);
  }
}

// What the collection of one source could not bring over, so that no page
// leaves blank or incomplete without a word; the counters are reset.
void LogImportHoles(PdfMerger& state, const PdfDocument& document, const std::u16string& path) {
  if (document.headerMismatchObject != 0) {
    LogDiagnostic(u"[PdfMerger] 对象头与xref不符，已扫描重建: %s 对象=%d xref条目=%d\n", path,
                  document.headerMismatchObject, static_cast<std::int32_t>(document.xref.size()));
  }
  const std::size_t unresolved = state.unresolvedImports.size();
  for (std::size_t i = 0; i < unresolved && i < kNamedUnresolvedImports; ++i) {
    LogDiagnostic(u"[PdfMerger] 引用的对象不存在，写为null: %s 对象=%d\n", path, state.unresolvedImports[i]);
  }
  if (unresolved > kNamedUnresolvedImports) {
    LogDiagnostic(u"[PdfMerger] 另有%d个引用的对象不存在: %s\n",
                  static_cast<std::int32_t>(unresolved - kNamedUnresolvedImports), path);
  }
  if (state.pagesWithoutContent > 0) {
    LogDiagnostic(u"[PdfMerger] 页面内容丢失: %s %d页\n", path, state.pagesWithoutContent);
  }
  state.unresolvedImports.clear();
  state.pagesWithoutContent = 0;
}

// Opens each path in turn (one document held at a time), collects its pages,
// and records a bookmark and the path for every source that contributed
// pages. Skips are logged, never fatal. True when state.pageRefs is not empty.
bool CollectAllSources(PdfMerger& state, const std::vector<MergeSource>& sources,
                       const std::vector<std::u16string>& titles) {
  // The memory the previous source leaves behind: sources of similar size
  // then reuse one block instead of each paging in a fresh one.
  std::string buffer;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::u16string& path = sources[i].path;
    PdfDocument document;  // released at the end of every iteration, its bytes kept for the next
    struct Recycle {
      PdfDocument& document;
      std::string& buffer;
      ~Recycle() { buffer = document.ReleaseData(); }
    } recycle{document, buffer};
    const bool opened = sources[i].bytes ? document.OpenFromBytes(*sources[i].bytes) : document.Open(path, buffer);
    if (!opened) {
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path, document.error);
      continue;
    }
    LogOpenRecovery(document, path);
    const std::size_t before = state.pageRefs.size();
    const bool collected = CollectSourcePages(state, document, path);
    LogImportHoles(state, document, path);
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
  std::vector<MergeSource> sources;
  sources.reserve(pdfPaths.size());
  for (const std::u16string& path : pdfPaths) sources.push_back(MergeSource{path, nullptr});
  return MergePdfSources(sources, titles, outputPath, result);
}

std::int32_t MergePdfSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                             const std::u16string& outputPath, MergeResult& result) {
  result = MergeResult();
  if (sources.empty() || outputPath.empty()) {
    result.status = MergeNothingToDo;
    return result.status;
  }
  DiagnosticLog::Clear();
  EnablePdfDebugFromEnvironment();
  PdfMerger state;
  if (!CollectAllSources(state, sources, titles)) {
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
