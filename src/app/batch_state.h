// The worker-local state of one batch, shared by the per-file loop, the
// placement phase and the merge phase.
#pragma once

#include <string>
#include <vector>

#include "app/batch_outcome.h"

struct BatchState {
  std::u16string tempDir;      // ends in a separator
  bool tempDirCreated = false;  // only a folder this batch created is ever written into
  std::vector<std::u16string> pdfPaths;  // one PDF per usable input, in input order
  std::vector<std::u16string> titles;    // PathStem of each input
  std::vector<std::u16string> sources;   // the inputs themselves
  std::vector<bool> converted;           // true: a temporary PDF; false: a PDF input
  std::vector<std::u16string> tempFiles;  // deleted at the end
  BatchOutcome outcome;  // the failures as they happen; the rest set by the last phase
};
