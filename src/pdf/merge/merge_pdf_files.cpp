#include "pdf/merge/merge_pdf_files.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/executor.h"
#include "base/path.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/import.h"
#include "pdf/merge/merged_writer.h"
#include "pdf/merge/optional_content.h"
#include "pdf/merge/page_collection.h"
#include "pdf/merge/parallel_sources.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/shared_objects.h"
#include "pdf/merge/source_catalog_parts.h"
#include "pdf/merge/source_turns.h"
#include "pdf/merge/structure_tree.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"

namespace {

// Unresolved references named one by one up to this many per source; the
// rest are counted in one line.
constexpr std::size_t kNamedUnresolvedImports = 10;

void LogOpenRecovery(const PdfDocument& document, const std::u16string& path) {
  const std::int32_t entries = static_cast<std::int32_t>(document.Xref().size());
  if (document.TableRecovery() == PdfDocument::Recovery::Rebuilt) {
    LogDiagnostic(u"[PdfMerger] 打开时扫描重建xref: %s 原因=%s xref条目=%d\n", path,
                  FailureText(document.RecoveryReason()), entries);
  } else if (document.TableRecovery() == PdfDocument::Recovery::ChainPatched) {
    LogDiagnostic(u"[PdfMerger] xref链中断，已读部分由扫描补全: %s xref条目=%d\n", path, entries);
  }
}

// What the collection of one source could not bring over, so that no page
// leaves blank or incomplete without a word; the counters are reset.
void LogImportHoles(PdfMerger& state, const PdfDocument& document, const std::u16string& path) {
  if (document.HeaderMismatchObject() != 0) {
    LogDiagnostic(u"[PdfMerger] 对象头与xref不符，已扫描重建: %s 对象=%d xref条目=%d\n", path,
                  document.HeaderMismatchObject(), static_cast<std::int32_t>(document.Xref().size()));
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

// Locked sources are asked for in input order: a source waits for every one
// in front of it to be opened, unlocked or given up before its own question.
using OpeningTurns = SourceTurns;

// One source of `pool`: opened (its bytes read into `buffer`, reused from
// source to source), its pages collected and its objects written under their
// final numbers. Lines go to out.diagnostics.
void CollectSource(ParallelSources& pool, std::size_t index, const MergeSource& source, std::string& buffer,
                   const MergeSettings& settings, OpeningTurns& turns, CollectedSource& out) {
  DiagnosticCapture capture(out.diagnostics);
  const std::u16string& path = source.path;
  PdfMerger& state = out.state;
  // The source's bytes go back to `buffer` for the next source once the
  // document is gone and its objects are written (the last values cut from
  // them go with that).
  struct Recycle {
    std::shared_ptr<SourceBytes> block;
    std::string& buffer;
    ~Recycle() {
      std::string memory = DocumentBytes::Reclaim(block);
      if (memory.capacity() > 0) buffer = std::move(memory);
    }
  } recycle{nullptr, buffer};
  {
    PdfDocument document;  // released before the objects are written
    OpenResult opened = source.bytes ? document.OpenFromBytes(source.bytes) : document.Open(path, buffer);
    recycle.block = document.Bytes().Block();
    if (opened.failure == OpenFailure::NeedsPassword && settings.unlock) {
      turns.WaitForThoseBefore(index);
      opened.failure = settings.unlock(path, [&document](std::u16string_view password) {
        return document.Unlock(password);
      });
      if (opened.failure == OpenFailure::None && document.RefusedAsEncrypted()) {
        opened.failure = OpenFailure::NeedsPassword;
      }
    }
    turns.Done(index);
    out.opened = static_cast<bool>(opened);
    if (!opened) {
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path, FailureText(opened.failure));
      out.skip = SkipOfOpenFailure(opened.failure);
      return;
    }
    LogOpenRecovery(document, path);
    if (settings.sourceOpened) settings.sourceOpened(path);
    out.contributed = CollectSourcePages(state, document, path) && !state.pageRefs.empty();
    out.skip = document.RefusedAsEncrypted() ? SkipOfOpenFailure(document.EncryptionRefusal()) : SourceSkip::Damaged;
    out.recovered = state.recovered || document.TableRecovery() != PdfDocument::Recovery::None ||
                    document.HeaderMismatchObject() != 0;
    LogImportHoles(state, document, path);
  }
  // This source's objects are final: keep only their bytes from here on.
  state.numberShift = pool.Collected(index, state.objects.size());
  NumberStructParents(state);
  if (settings.shareIdenticalObjects) ShareIdenticalObjects(state, pool.sharedObjects(), index);
  FlushFinishedObjects(state);
  if (recycle.block) {
    out.file = recycle.block->file;
    out.damaged = recycle.block->mapped && recycle.block->mapped->damaged();
  }
}

// A source shortened while it was read, or replaced or written since: its
// path, empty when every source is as it was read. Checked before anything
// is created, whatever the size of its streams (pages parsed from zeros or
// from another version are no merge).
std::u16string ChangedSource(const PdfMerger& state) {
  if (!state.damagedSource.empty()) return state.damagedSource;
  for (const std::shared_ptr<const SourceFile>& file : state.readFiles) {
    platform::FileStamp now;
    if (!platform::StampOfFile(file->path, now) || !(now == file->stamp)) return file->path;
  }
  return {};
}

// Collects the sources, `workers` at once, and takes them over in input
// order, recording a bookmark and the path for every source that
// contributed pages. Skips are logged, never fatal. True when
// state.pageRefs is not empty.
bool CollectAllSources(PdfMerger& state, const std::vector<MergeSource>& sources,
                       const std::vector<std::u16string>& titles, const MergeSettings& settings,
                       platform::PiecewiseFile& spill, const std::u16string& spillPath) {
  std::vector<std::uint64_t> sizes;
  sizes.reserve(sources.size());
  for (const MergeSource& source : sources) {
    sizes.push_back(source.bytes ? source.bytes->size() : platform::FileSize(source.path));
  }
  std::size_t workers = settings.workers;
  if (workers == 0) {
    // The pool's size, but no more than sources of the usual size fit in the
    // bound at once, and one: a worker that could only wait would still keep
    // the memory of its last source (each thread allocates from its own pool).
    std::vector<std::uint64_t> sorted = sizes;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const std::uint64_t usual = std::max<std::uint64_t>(sorted[sorted.size() / 2], 1);
    const std::uint64_t fit = settings.heldSourceBytes / usual + 1;
    workers = static_cast<std::size_t>(std::min<std::uint64_t>(Executor::Process().size(), fit));
  }
  OpeningTurns turns(sources.size());
  std::vector<std::string> buffers(workers);
  std::mutex buffersMutex;
  bool spilling = true;
  ParallelSources pool(std::move(sizes), workers, settings.heldSourceBytes,
                       [&](ParallelSources& self, std::size_t index, CollectedSource& out) {
    std::string buffer;
    {
      std::lock_guard<std::mutex> lock(buffersMutex);
      buffer = std::move(buffers.back());
      buffers.pop_back();
    }
    CollectSource(self, index, sources[index], buffer, settings, turns, out);
    // Kept only while some source may still come to it: the block of a
    // finished worker would lie idle until the merge ends.
    if (index + workers >= sources.size()) buffer = std::string();
    std::lock_guard<std::mutex> lock(buffersMutex);
    // The blocks kept for reuse stay within the bound on sources held; the
    // one just used, the likeliest to fit the next source, is kept whatever
    // its size.
    std::uint64_t pooled = buffer.capacity();
    for (const std::string& kept : buffers) pooled += kept.capacity();
    if (pooled > settings.heldSourceBytes) {
      for (std::string& kept : buffers) std::string().swap(kept);
    }
    buffers.push_back(std::move(buffer));
  });
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::unique_ptr<CollectedSource> source = pool.Take();
    for (std::u16string& line : source->diagnostics) DiagnosticLog::Append(std::move(line));
    if (!source->contributed) state.skippedSources.push_back({i, source->skip});
    if (!source->opened) continue;
    const std::u16string& path = sources[i].path;
    if (source->file) state.readFiles.push_back(source->file);
    if (source->damaged && state.damagedSource.empty()) state.damagedSource = path;
    PdfMerger& collected = source->state;
    const std::int32_t shift = collected.numberShift;
    const std::size_t before = state.pageRefs.size();
    for (const PdfObject& page : collected.pageRefs) state.pageRefs.push_back(MakeReference(page.refNum + shift));
    AppendOptionalContent(state.optionalContent, std::move(collected.optionalContent), shift);
    AppendSourceBlock(state, collected);
    // Kept in memory when the scratch file cannot be had: the merge goes on.
    if (spilling) spilling = SpillBodyChunks(state, spill, spillPath, settings.bodyInMemoryBytes);
    if (state.body.chunkBytes > settings.maxFileBytes) {
      // The merge fails (no file is written): nothing more is read for it.
      LogDiagnostic(u"[PdfMerger] 合并结果超过 4 GiB，停止合并: %s\n", path);
      state.oversized = true;
      pool.Stop();
      return true;
    }
    if (!source->contributed) {
      LogDiagnostic(u"[PdfMerger] 未找到页面: %s\n", path);
      continue;
    }
    std::u16string title = i < titles.size() && !titles[i].empty() ? titles[i] : PathStem(path);
    std::vector<OutlineItem> outline = std::move(collected.catalogParts.outline);
    TakeCatalogParts(state.merged, std::move(collected.catalogParts), static_cast<std::int32_t>(before),
                     static_cast<std::int32_t>(state.pageRefs.size() - before), shift);
    TakeStructure(state.structure, std::move(collected.structure), shift);
    state.bookmarks.push_back(Bookmark{std::move(title), state.pageRefs[before].refNum, std::move(outline), shift});
    state.mergedSources.push_back(path);
    state.markNames.push_back(PathFileName(sources[i].inputPath.empty() ? path : sources[i].inputPath));
    if (source->recovered) state.recoveredSources.push_back(i);
    if (!collected.signatureWidgets.empty()) state.signedSources.push_back(i);
  }
  state.form = std::move(pool.form().form);
  return !state.pageRefs.empty();
}

}  // namespace

MergeStatus MergePdfFiles(const std::vector<std::u16string>& pdfPaths,
                          const std::vector<std::u16string>& titles, const std::u16string& outputPath,
                          MergeResult& result) {
  std::vector<MergeSource> sources;
  sources.reserve(pdfPaths.size());
  for (const std::u16string& path : pdfPaths) sources.emplace_back(path);
  return MergePdfSources(sources, titles, outputPath, result);
}

MergeStatus MergePdfSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                            const std::u16string& outputPath, MergeResult& result) {
  return MergePdfSources(sources, titles, outputPath, MergeSettings(), result);
}

MergeStatus MergePdfSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                            const std::u16string& outputPath, const MergeSettings& settings,
                            MergeResult& result) {
  result = MergeResult();
  if (sources.empty() || outputPath.empty()) {
    result.status = MergeStatus::NothingToDo;
    return result.status;
  }
  DiagnosticLog::Clear();
  EnablePdfDebugFromEnvironment();
  PdfMerger state;
  state.merged.title = PathStem(outputPath);
  platform::PiecewiseFile spill;  // never committed: removed on every way out
  const std::u16string spillPath = outputPath + u".part";
  const bool collected = CollectAllSources(state, sources, titles, settings, spill, spillPath);
  if (settings.sourcesTaken) settings.sourcesTaken();
  result.skippedSources = state.skippedSources;
  result.recoveredSources = state.recoveredSources;
  result.signedSources = state.signedSources;
  if (const std::u16string changed = ChangedSource(state); !changed.empty()) {
    LogSourceChanged(changed);
    result.diagnostics = DiagnosticLog::Copy();
    result.status = MergeStatus::SourceChanged;
    return result.status;
  }
  if (!collected) {
    result.diagnostics = DiagnosticLog::Copy();
    result.status = MergeStatus::NoPages;
    return result.status;
  }
  const std::int32_t pageCount = static_cast<std::int32_t>(state.pageRefs.size());
  const std::int32_t bookmarkCount = static_cast<std::int32_t>(state.bookmarks.size());
  if (state.oversized || !WriteMergedPdf(state, outputPath, settings.maxFileBytes, &spill) ||
      !LayOutOnSheets(outputPath, settings.sheets)) {
    // A source that changed while its bytes were copied (the writer has
    // logged it) is told apart from a target that would not take them.
    result.status = ChangedSource(state).empty() ? MergeStatus::WriteFailed : MergeStatus::SourceChanged;
    result.diagnostics = DiagnosticLog::Copy();
    return result.status;
  }
  result.pageCount = pageCount;
  result.bookmarkCount = bookmarkCount;
  result.mergedSources = std::move(state.mergedSources);
  result.diagnostics = DiagnosticLog::Copy();
  result.status = MergeStatus::Ok;
  return result.status;
}
