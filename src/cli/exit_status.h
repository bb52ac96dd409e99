// The command line's exit statuses, and the one mapping of a batch's outcome
// onto them.
#pragma once

#include <cstdint>

#include "app/batch_outcome.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitNothingProduced = 2;
inline constexpr int kExitUsage = 64;

// kExitOk when the batch converted or merged everything and no input was
// skipped (`skippedInputs`: arguments that gave no file); otherwise
// kExitNothingProduced when it produced nothing, kExitSomeFailed when it did.
int ExitStatusFor(const BatchOutcome& outcome, std::int32_t skippedInputs);
