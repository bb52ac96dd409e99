// The command line's inputs, added as the window adds them: each argument is
// one batch of the add step (sorted by file name, duplicates dropped), a
// folder contributing the convertible files directly inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch_outcome.h"

struct CliInputs {
  std::vector<std::u16string> files;  // the batch's list, in order
  std::vector<std::u16string> notes;  // one line per argument that gave nothing
  std::int32_t skipped = 0;           // arguments that gave nothing
  std::vector<FailedInput> skippedInputs;  // those arguments, with why, for the batch's result
};

CliInputs ExpandInputs(const std::vector<std::u16string>& arguments);
