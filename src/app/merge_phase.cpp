#include "app/merge_phase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/path.h"
#include "platform/fs.h"

namespace {

// Another process may take a freshly chosen name between our check and the
// move; a few more names are tried before giving up.
constexpr int kPlaceTries = 3;

// Why the merged file was not written although the merge itself worked.
enum class PlaceStatus { Placed, NameTaken, Failed };

std::u16string MergedName(const std::u16string& mergeName) {
  return (mergeName.empty() ? std::u16string(kDefaultMergeName) : mergeName) + kMergedSuffix;
}

// Moves the staged file to the target, never replacing anything there.
PlaceStatus PlaceMergedFile(const std::u16string& staged, const std::u16string& plainTarget, bool exactTarget,
                            std::u16string& target) {
  for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
    target = exactTarget ? plainTarget : PathMakeUnique(plainTarget, platform::PathExists);
    if (platform::PathExists(target)) return PlaceStatus::NameTaken;
    switch (platform::MoveFileNoReplace(staged, target)) {
      case platform::MoveStatus::Moved: return PlaceStatus::Placed;
      case platform::MoveStatus::Failed: return PlaceStatus::Failed;
      case platform::MoveStatus::TargetExists:
        if (exactTarget) return PlaceStatus::NameTaken;
        break;
    }
  }
  return PlaceStatus::NameTaken;
}

// The merge of every usable PDF into `staged`: the ones held in memory go to
// the merger as they are, the same bytes as when read back from a file; each
// with the input it was made from, for the merged file's mark.
MergeStatus MergeInto(const BatchState& state, const ConversionSteps& steps, const std::u16string& staged,
                      MergeResult& result) {
  if (!steps.mergeSources) return steps.merge(state.pdfPaths, state.titles, staged, result);
  std::vector<MergeSource> sources;
  sources.reserve(state.pdfPaths.size());
  for (std::size_t k = 0; k < state.pdfPaths.size(); ++k)
    sources.emplace_back(state.pdfPaths[k], k < state.heldPdfs.size() ? state.heldPdfs[k] : nullptr, state.sources[k]);
  return steps.mergeSources(sources, state.titles, staged, result);
}

}  // namespace

void RunMergePhase(BatchState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                   const ConversionSink& sink, const ConversionSteps& steps, const BatchCancel* cancel) {
  if (sink.status) sink.status(kTextMerging);
  if (sink.progress) {
    const std::int32_t n = static_cast<std::int32_t>(state.sources.size() + state.outcome.failed.size());
    sink.progress({n, n, true});
  }

  const bool exactTarget = !outputPath.empty();
  std::u16string plainTarget = outputPath;
  if (!exactTarget) {
    std::u16string folder = u".";
    folder.push_back(kPathSeparator);
    if (!state.sources.empty()) folder = PathDirectory(state.sources.front());
    plainTarget = PathJoin(folder, MergedName(mergeName));
  }
  std::u16string target = exactTarget ? plainTarget : PathMakeUnique(plainTarget, platform::PathExists);

  MergeResult result;
  MergeStatus status = MergeStatus::NoPages;
  bool nameTaken = false;
  bool noStaging = false;
  platform::ClearWriteFailure();
  if (!state.pdfPaths.empty()) {
    if (platform::PathExists(target)) {
      nameTaken = true;  // every name is taken: the merge is not even run
    } else if (state.tempDirCreated) {
      // Written in our private folder first, then moved without replacing:
      // nothing that appears under the target meanwhile is overwritten.
      std::u16string staged = PathJoin(state.tempDir, u"merged.pdf");
      state.tempFiles.push_back(staged);
      status = MergeInto(state, steps, staged, result);
      // The merge itself cannot be interrupted; its file is simply not placed.
      if (cancel && cancel->Requested()) {
        state.cancelled = true;
        state.outcome.result = BatchResult::MergeCancelled;
        return;
      }
      if (status == MergeStatus::Ok) {
        PlaceStatus placed = PlaceMergedFile(staged, plainTarget, exactTarget, target);
        if (placed == PlaceStatus::Placed) state.tempFiles.back().clear();
        if (placed == PlaceStatus::NameTaken) nameTaken = true;
        if (placed == PlaceStatus::Failed) status = MergeStatus::WriteFailed;
      }
    } else {
      // The merge writer creates its file afresh; written anywhere but in a
      // folder of our own, it could replace a file that appeared after the
      // check above. Without that folder the merge is not run.
      noStaging = true;
    }
  }

  BatchOutcome& outcome = state.outcome;
  outcome.outputPath = target;
  outcome.exactOutput = exactTarget;
  outcome.diagnostics = std::move(result.diagnostics);
  // Named by the inputs, never by the converted files the merge read.
  for (const SkippedSource& skipped : result.skippedSources)
    if (skipped.index < state.sources.size())
      outcome.mergeSkipped.push_back({PathFileName(state.sources[skipped.index]), std::u16string(FailureText(skipped.why))});
  for (std::size_t index : result.recoveredSources)
    if (index < state.sources.size()) outcome.repaired.push_back(PathFileName(state.sources[index]));
  if (noStaging) {
    outcome.result = BatchResult::MergeNoStaging;
  } else if (nameTaken) {
    outcome.result = BatchResult::MergeNameTaken;
  } else if (status == MergeStatus::Ok) {
    const std::int32_t merged = static_cast<std::int32_t>(result.mergedSources.size());
    outcome.result = BatchResult::Merged;
    outcome.pageCount = result.pageCount;
    outcome.bookmarkCount = result.bookmarkCount;
    outcome.mergedSources = merged;
    outcome.produced = 1;
    outcome.skipped = static_cast<std::int32_t>(state.pdfPaths.size()) - merged;
  } else {
    outcome.result = status == MergeStatus::NoPages ? BatchResult::MergeNoPages : BatchResult::MergeWriteFailed;
    outcome.mergeStatus = status;
    if (status == MergeStatus::WriteFailed) outcome.writeFailure = platform::LastWriteFailure();
  }
}
