// The merge phase of a batch: all usable PDFs into one file beside the first
// input, and the wording of the outcome for the result box.
#pragma once

#include <string>
#include <vector>

#include "app/conversion_sink.h"
#include "app/conversion_state.h"
#include "app/conversion_steps.h"

inline constexpr char16_t kTextMerging[] = u"正在合并PDF...";
inline constexpr char16_t kCaptionMergeDone[] = u"合并完成";
inline constexpr char16_t kCaptionMergeFailed[] = u"合并失败";
inline constexpr char16_t kDefaultMergeName[] = u"转换结果";
inline constexpr char16_t kMergedSuffix[] = u"_合并.pdf";

// Merges state.pdfPaths (titles as bookmarks) into
//   `outputPath` when it is not empty (refused when it exists), else
//   PathMakeUnique(first input's folder + (mergeName or "转换结果") + "_合并.pdf"),
// and sets state.caption, state.body, state.produced and state.skipped.
// The merged file is staged in the batch's own temporary folder and moved
// into place without replacing anything, so no user file is ever overwritten;
// without that folder, or with every name taken, nothing is merged and the
// body says why.
void RunMergePhase(BatchState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                   const ConversionSink& sink, const ConversionSteps& steps);

// The first 12 lines without their trailing line breaks (empty ones dropped),
// each followed by one line feed, and "…（共 %d 条）\n" when there were more.
std::u16string ListFirstLines(const std::vector<std::u16string>& lines);
