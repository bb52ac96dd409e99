// The PDFs of a list that this program wrote from other entries of the same
// list: the a.pdf made from a.jpg beside it, the merged file made from all
// of them. Taken again they would give every page twice, so a batch leaves
// them out. A PDF is looked into (one read of its first bytes, for the mark
// of pdf/merge/tool_mark.h) only when its name makes it a likely one: another
// entry shares its stem, or it carries the merged file's suffix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "已跳过 %d 个由本工具生成的PDF"
std::u16string OwnOutputsSkippedText(std::int32_t count);

// Removes from `files`, from index `from` on, every PDF whose mark names only
// inputs that are entries of `files` (by file name, the file system's rule
// for telling names apart). A PDF with the mark whose inputs are not all
// there stays, as does any PDF without it. Returns how many were removed;
// the rest keep their order.
std::int32_t DropOwnOutputs(std::vector<std::u16string>& files, std::size_t from = 0);
