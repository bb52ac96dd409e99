/*
 * Maps a batch outcome to a process status, testing full success first: three files produced and
 * one input skipped give kExitSomeFailed.
 */
#include "cli/exit_status.h"

int ExitStatusFor(const BatchOutcome& outcome, std::int32_t skippedInputs) {
  const bool finished = outcome.result == BatchResult::Converted || outcome.result == BatchResult::Merged;
  if (finished && outcome.failed.empty() && outcome.skipped == 0 && skippedInputs == 0) return kExitOk;
  if (outcome.produced == 0) return kExitNothingProduced;
  return kExitSomeFailed;
}
