#include "pdf/merge/merge_pdf_files.h"

#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merge_driver.h"
#include "pdf/merge/merged_writer.h"
#include "pdf/merge/page_collection.h"
#include "pdf/read/document.h"
#include "platform/fs.h"

namespace {

// PdfDocument::Open, but reading into `buffer`, whose memory the previous
// source leaves behind: sources of similar size then reuse one block instead
// of each paging in a fresh one. The reasons are Open's own.
bool OpenSource(PdfDocument& document, const std::u16string& path, std::string& buffer) {
  switch (platform::ReadWholeFile(path, buffer)) {
    case platform::ReadStatus::Ok:
      return document.OpenFromBytes(std::move(buffer));
    case platform::ReadStatus::OpenFailed:
      document.error = u"无法打开文件";
      return false;
    case platform::ReadStatus::BadSize:
      document.error = u"文件大小无效";
      return false;
    case platform::ReadStatus::ReadFailed:
      document.error = u"读取失败";
      return false;
  }
  return false;
}

}  // namespace

std::u16string BookmarkTitleFromPath(const std::u16string& path) {
  std::size_t slash = path.find_last_of(u"\\/");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot != 0) name.resize(dot);
  return name;
}

bool CollectAllSources(PdfMerger& state, const std::vector<std::u16string>& pdfPaths,
                       const std::vector<std::u16string>& titles) {
  std::string buffer;
  for (std::size_t i = 0; i < pdfPaths.size(); ++i) {
    const std::u16string& path = pdfPaths[i];
    PdfDocument document;  // released at the end of every iteration, its bytes kept for the next
    struct Recycle {
      PdfDocument& document;
      std::string& buffer;
      ~Recycle() { buffer = std::move(document.data); }
    } recycle{document, buffer};
    if (!OpenSource(document, path, buffer)) {
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path, document.error);
      continue;
    }
    const std::size_t before = state.pageRefs.size();
    const bool collected = CollectSourcePages(state, document, path);
    // This source's objects are final: keep only their bytes from here on.
    FlushFinishedObjects(state);
    if (!collected || state.pageRefs.size() == before) {
      LogDiagnostic(u"[PdfMerger] 未找到页面: %s\n", path);
      continue;
    }
    std::u16string title = i < titles.size() && !titles[i].empty() ? titles[i] : BookmarkTitleFromPath(path);
    state.bookmarks.push_back(Bookmark{std::move(title), state.pageRefs[before].refNum});
    state.mergedSources.push_back(path);
  }
  return !state.pageRefs.empty();
}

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
  if (!WriteMergedPdf(state, outputPath)) {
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
