#include "app/conversion_batch.h"

#include <utility>

#include "app/batch_state.h"
#include "app/batch_unlock.h"
#include "app/duplicate_inputs.h"
#include "app/input_conversions.h"
#include "app/merge_phase.h"
#include "app/output_place.h"
#include "app/own_outputs.h"
#include "app/place_file.h"
#include "base/format.h"
#include "base/path.h"
#include "platform/conversion_abort.h"
#include "platform/fs.h"
#include "platform/automation.h"
#include "platform/interrupt.h"
#include "platform/office_abort.h"
#include "platform/office_limit.h"
#include "platform/stale_folders.h"
#include "platform/worker_env.h"

namespace {

// Enough to step past any number of names another user could plant ahead of
// us; each try is one failed mkdir.
constexpr int kTempFolderTries = 10000;

void Report(const std::function<void(std::u16string)>& call, std::u16string text) {
  if (call) call(std::move(text));
}

bool CancelRequested(const ConversionJob& job) { return job.cancel && job.cancel->Requested(); }

void PlaceOutputs(BatchState& state, const ConversionSteps& steps, std::u16string_view outputPassword) {
  BatchOutcome& outcome = state.outcome;
  std::size_t temp = 0;  // converted files enter tempFiles in list order
  for (std::size_t k = 0; k < state.pdfPaths.size(); ++k) {
    if (!state.converted[k]) continue;  // PDF inputs stay where they are
    std::size_t placedAt = temp++;
    std::u16string placed = state.pdfPaths[k];
    if (!outputPassword.empty()) {
      // The protected copy is placed; the plain one goes with the folder.
      std::u16string locked = FormatText(u"%sprotected_%d.pdf", state.tempDir, static_cast<std::int32_t>(k));
      state.tempFiles.push_back(locked);
      if (!steps.protect || !steps.protect(placed, locked, outputPassword)) {
        outcome.failed.push_back({PathFileName(state.sources[k]), kTextProtectFailed});
        continue;
      }
      placed = locked;
      placedAt = state.tempFiles.size() - 1;
    }
    std::u16string folder = PathDirectory(state.sources[k]);
    std::u16string target;
    platform::ClearWriteFailure();
    if (PlaceFile(placed, PathJoin(folder, state.titles[k] + u".pdf"), false, target) == PlaceStatus::Placed) {
      state.tempFiles[placedAt].clear();
      ++outcome.produced;
      outcome.outputFolder = folder;
    } else {
      outcome.failed.push_back({PathFileName(state.sources[k]), std::u16string(WriteFailureText(platform::LastWriteFailure()))});
    }
  }
  if (state.cancelled) {
    outcome.result = BatchResult::Cancelled;
  } else {
    outcome.result = outcome.failed.empty() ? BatchResult::Converted : BatchResult::ConvertedPartly;
  }
}

void CleanUp(BatchState& state) {
  for (const std::u16string& file : state.tempFiles)
    if (!file.empty()) platform::RemoveFile(file);
  // A cancelled batch leaves no folder behind: what failed or ended
  // conversions wrote goes too. Otherwise it stays, for a look at it.
  if (state.cancelled)
    for (const std::u16string& file : state.triedFiles) platform::RemoveFile(file);
  // Only when empty: whatever a failed conversion left behind stays, with the folder.
  if (state.tempDirCreated) {
    platform::UnregisterCleanupFolder(state.tempDir);  // takes the in-use marker out
    platform::RemoveEmptyFolder(state.tempDir);
  }
}

}  // namespace

std::u16string BatchTempFolderName(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick) {
  std::u16string name = FormatText(u"%sTolvexPdfTools_%lu_%llu", tempPath, processId, tick);
  name.push_back(kPathSeparator);
  return name;
}

bool CreateBatchTempFolder(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick,
                           std::u16string& tempDir) {
  for (int attempt = 0; attempt < kTempFolderTries; ++attempt) {
    tempDir = BatchTempFolderName(tempPath, processId, tick + static_cast<std::uint64_t>(attempt));
    // Made and registered as one step: an interrupted command line removes
    // the folder with whatever the batch has put into it.
    platform::InterruptGuard guard;
    if (platform::CreateFolder(tempDir, /*privateToUser=*/true)) {
      platform::RegisterCleanupFolder(tempDir);
      return true;
    }
    // A name someone else holds (even a dangling link) is skipped; any other
    // failure will not go away with the next name.
    // Asked without the trailing separator, which would follow a link.
    if (!platform::PathExists(tempDir.substr(0, tempDir.size() - 1))) return false;
  }
  return false;
}

BatchOutcome RunConversionBatch(const ConversionJob& job, const ConversionSink& sink,
                                const ConversionSteps& steps) {
  BatchState state;
  {
    platform::WorkerThreadEnvironment environment;
    platform::ClearOfficeAbort();
    platform::SetOfficeTimeLimitSeconds(job.officeTimeLimitSeconds);
    platform::ClearConversionAbort();
    // A cancel that came before this point still counts.
    if (CancelRequested(job)) {
      platform::RequestOfficeAbort();
      platform::RequestConversionAbort();
    }
    // Folders an earlier run killed outright could not remove.
    platform::SweepStaleFoldersOnce();
    state.tempDirCreated = CreateBatchTempFolder(platform::TempPath(), platform::ProcessId(),
                                                 platform::TickCount64(), state.tempDir);
    const bool merging = job.merge || !job.mergeOutputPath.empty();
    BatchUnlock unlock(job.openPasswords, sink.askPassword, job.cancel.get());
    // This program's own outputs of other inputs would give pages twice.
    ConversionJob kept = job;
    state.outcome.ownOutputsSkipped = DropOwnOutputs(kept.files);
    state.outcome.skippedInputs = job.skippedInputs;
    if (state.outcome.ownOutputsSkipped > 0) Report(sink.status, OwnOutputsSkippedText(state.outcome.ownOutputsSkipped));
    if (merging) {
      DuplicateInputs duplicates = DropDuplicateInputs(kept.files);
      if (!duplicates.skipped.empty()) Report(sink.status, DuplicatesSkippedText(duplicates.skipped));
      if (!duplicates.possible.empty()) Report(sink.status, PossibleDuplicatesText(duplicates.possible));
      state.outcome.duplicatesSkipped = std::move(duplicates.skipped);
      state.outcome.possibleDuplicates = std::move(duplicates.possible);
    }
    ConvertInputs(kept, steps, sink, merging, state);
    if (CancelRequested(job)) state.cancelled = true;  // also during the last file
    if (merging && !state.cancelled) {
      RunMergePhase(state, job.mergeName, job.mergeOutputPath, sink, steps, job.cancel.get(), &unlock,
                    job.outputPassword.view(), job.sheets, job.shareIdenticalObjects);
    } else if (merging) {
      state.outcome.result = BatchResult::MergeCancelled;  // the merge is skipped
    } else {
      PlaceOutputs(state, steps, job.outputPassword.view());  // also when cancelled: what was converted is kept
    }
    CleanUp(state);
    platform::EndKeptApplications();  // an office kept for this batch ends with it
  }  // COM and imaging end before the result goes out
  if (sink.outputPlace) {
    OutputPlace place = OutputPlaceOf(state.outcome);
    if (!place.folder.empty()) sink.outputPlace(std::move(place));
  }
  OutcomeTexts texts = BatchOutcomeTexts(state.outcome);
  Report(sink.jobDone, texts.caption + u"\n" + texts.body);
  return std::move(state.outcome);
}
