// The worker-local state of one batch, shared by the per-file loop, the
// placement phase and the merge phase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BatchState {
  std::u16string tempDir;      // ends in a separator
  bool tempDirCreated = false;  // only a folder this batch created is ever written into
  std::vector<std::u16string> pdfPaths;  // one PDF per usable input, in input order
  std::vector<std::u16string> titles;    // PathStem of each input
  std::vector<std::u16string> sources;   // the inputs themselves
  std::vector<bool> converted;           // true: a temporary PDF; false: a PDF input
  std::vector<std::u16string> tempFiles;  // deleted at the end
  std::int32_t failCount = 0;
  std::u16string failText;  // one line per failure, each ending in a line feed
  std::u16string caption = u"完成";
  std::u16string body;
  // What the batch left for the user: PDFs placed beside their inputs, or 1
  // for a merged file written; and merge sources that gave no page.
  std::int32_t produced = 0;
  std::int32_t skipped = 0;
};
