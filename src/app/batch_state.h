// The worker-local state of one batch, shared by the per-file loop, the
// placement phase and the merge phase.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/batch_outcome.h"

struct BatchState {
  std::u16string tempDir;      // ends in a separator
  bool tempDirCreated = false;  // only a folder this batch created is ever written into
  std::vector<std::u16string> pdfPaths;  // one PDF per usable input, in input order
  // Parallel to pdfPaths: a converted PDF the merge takes from memory (its
  // path then names a file never written), else null.
  std::vector<std::shared_ptr<const std::string>> heldPdfs;
  std::vector<std::u16string> titles;    // PathStem of each input
  std::vector<std::u16string> sources;   // the inputs themselves
  std::vector<bool> converted;           // true: a temporary PDF; false: a PDF input
  // Deleted at the end; an entry moved into place is emptied, so that no
  // removal of a file that is gone is attempted.
  std::vector<std::u16string> tempFiles;
  // The destination of every conversion tried; a cancelled batch deletes
  // them all, whatever a failed or ended conversion left there.
  std::vector<std::u16string> triedFiles;
  bool cancelled = false;  // the user stopped the batch
  BatchOutcome outcome;  // the failures as they happen; the rest set by the last phase
};
