// The single entry of the merger: many PDF files in, one PDF with a bookmark
// per contributing source out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum MergeStatus : std::int32_t {
  MergeOk = 0,
  MergeNothingToDo = 1,
  MergeWriteFailed = 3,
  MergeNoPages = 4,
};

struct MergeResult {
  std::int32_t status = 0;
  std::int32_t pageCount = 0;
  std::int32_t bookmarkCount = 0;
  std::vector<std::u16string> mergedSources;  // paths that contributed pages, in input order
  std::vector<std::u16string> diagnostics;    // the diagnostic lines of this merge
};

// `titles` runs parallel to `pdfPaths` and may be shorter; a source without a
// non-empty title is bookmarked under PathStem of its path. Fills `result`
// and returns its status.
std::int32_t MergePdfFiles(const std::vector<std::u16string>& pdfPaths,
                           const std::vector<std::u16string>& titles, const std::u16string& outputPath,
                           MergeResult& result);
