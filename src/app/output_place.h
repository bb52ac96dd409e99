// Where a finished batch put its result, for the result box's "打开输出文件夹":
// the folder, and the merged file to select in it.
#pragma once

#include <string>

#include "app/batch_outcome.h"

struct OutputPlace {
  std::u16string folder;        // empty: nothing to open
  std::u16string selectedFile;  // the merged file; empty for per-file outputs
  friend bool operator==(const OutputPlace&, const OutputPlace&) = default;
};

// A merge written: its folder with the file. Per-file outputs (a whole,
// partial or cancelled batch): the folder of the last PDF placed. Anything
// else, or nothing placed: an empty place.
OutputPlace OutputPlaceOf(const BatchOutcome& outcome);
