// The steps of MergePdfFiles that tests reach directly.
#pragma once

#include <string>
#include <vector>

#include "pdf/merge/merger_state.h"

// Opens each path in turn (one document held at a time), collects its pages,
// and records a bookmark and the path for every source that contributed
// pages. Skips are logged, never fatal. True when state.pageRefs is not empty.
bool CollectAllSources(PdfMerger& state, const std::vector<std::u16string>& pdfPaths,
                       const std::vector<std::u16string>& titles);

// The file name after the last backslash or slash, cut before its last full
// stop unless that is its first character.
std::u16string BookmarkTitleFromPath(const std::u16string& path);
