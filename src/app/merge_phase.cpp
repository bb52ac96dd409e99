#include "app/merge_phase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/place_file.h"
#include "base/path.h"
#include "platform/fs.h"

namespace {

std::u16string MergedName(const std::u16string& mergeName) {
  return (mergeName.empty() ? std::u16string(kDefaultMergeName) : mergeName) + kMergedSuffix;
}

// The merge of every usable PDF into `staged`: the ones held in memory go to
// the merger as they are, the same bytes as when read back from a file; each
// with the input it was made from, for the merged file's mark.
MergeStatus MergeInto(const BatchState& state, const ConversionSteps& steps, const std::u16string& staged,
                      BatchUnlock* unlock, const SheetOptions& sheets, bool shareIdenticalObjects,
                      MergeResult& result) {
  bool anyHeld = false;
  for (const auto& held : state.heldPdfs) anyHeld = anyHeld || held;
  if (!steps.mergeWithSettings && (!steps.mergeSources || (!anyHeld && steps.merge)))
    return steps.merge(state.pdfPaths, state.titles, staged, result);
  std::vector<MergeSource> sources;
  sources.reserve(state.pdfPaths.size());
  for (std::size_t k = 0; k < state.pdfPaths.size(); ++k)
    sources.emplace_back(state.pdfPaths[k], k < state.heldPdfs.size() ? state.heldPdfs[k] : nullptr, state.sources[k]);
  if (!steps.mergeWithSettings) return steps.mergeSources(sources, state.titles, staged, result);
  MergeSettings settings;
  settings.sheets = sheets;
  settings.shareIdenticalObjects = shareIdenticalObjects;
  if (unlock) {
    settings.unlock = [unlock](const std::u16string& path, const MergeSettings::TryPassword& tryPassword) {
      return unlock->Unlock(path, tryPassword);
    };
  }
  return steps.mergeWithSettings(sources, state.titles, staged, settings, result);
}

}  // namespace

void RunMergePhase(BatchState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                   const ConversionSink& sink, const ConversionSteps& steps, const BatchCancel* cancel,
                   BatchUnlock* unlock, std::u16string_view outputPassword, const SheetOptions& sheets,
                   bool shareIdenticalObjects) {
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
      // nothing that appears under the target meanwhile is overwritten. The
      // staged file has the name the user gave (the document is titled after
      // it), not the number a taken name may get; never that of a converted
      // file beside it.
      std::u16string staged =
          PathMakeUnique(PathJoin(state.tempDir, PathFileName(plainTarget)), platform::PathExists);
      state.tempFiles.push_back(staged);
      status = MergeInto(state, steps, staged, unlock, sheets, shareIdenticalObjects, result);
      if (status == MergeStatus::Ok && !outputPassword.empty()) {
        // The protected copy is what gets placed; the plain one is removed
        // with the batch's folder.
        std::u16string locked = PathJoin(state.tempDir, u"merged_protected.pdf");
        state.tempFiles.push_back(locked);
        if (steps.protect && steps.protect(staged, locked, outputPassword)) {
          staged = locked;
        } else {
          status = MergeStatus::WriteFailed;
        }
      }
      // The merge itself cannot be interrupted; its file is simply not placed.
      if (cancel && cancel->Requested()) {
        state.cancelled = true;
        state.outcome.result = BatchResult::MergeCancelled;
        return;
      }
      if (status == MergeStatus::Ok) {
        PlaceStatus placed = PlaceFile(staged, plainTarget, exactTarget, target);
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
    outcome.signaturesDropped = static_cast<std::int32_t>(result.signedSources.size());
  } else {
    outcome.result = status == MergeStatus::NoPages ? BatchResult::MergeNoPages : BatchResult::MergeWriteFailed;
    outcome.mergeStatus = status;
    if (status == MergeStatus::WriteFailed) outcome.writeFailure = platform::LastWriteFailure();
  }
}
