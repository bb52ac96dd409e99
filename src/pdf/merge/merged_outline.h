// The outline of the merged file: one item per contributing source, titled
// after it and pointing at its first page, with the source's own outline
// below it as it was. The source's item is closed when the outline below it
// is long (more than kClosedSourceOutlineItems items), so a viewer's panel
// opens on one line per file; otherwise it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/pdf_merger.h"

inline constexpr std::size_t kClosedSourceOutlineItems = 30;

// The number of objects AppendOutline writes: the root and every item.
std::int64_t OutlineObjectCount(const std::vector<Bookmark>& bookmarks);

// The outline root (number `root`) and its items (root + 1, ... in the order
// of a depth-first walk), appended to `out` with their offsets (`base` plus
// where each starts in `out`) pushed to `offsets`.
void AppendOutline(std::string& out, std::uint64_t base, std::vector<std::uint64_t>& offsets,
                   const std::vector<Bookmark>& bookmarks, std::int64_t root);
