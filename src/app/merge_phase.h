// The merge phase of a batch: all usable PDFs into one file beside the first
// input (or exactly where the command line says).
#pragma once

#include <string>

#include "app/batch_cancel.h"
#include "app/batch_state.h"
#include "app/batch_unlock.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"
#include "pdf/merge/sheet_writer.h"

inline constexpr char16_t kTextMerging[] = u"正在合并PDF...";
inline constexpr char16_t kDefaultMergeName[] = u"转换结果";
inline constexpr char16_t kMergedSuffix[] = u"_合并.pdf";

// Merges state.pdfPaths (titles as bookmarks; those with an entry in
// state.heldPdfs taken from memory through steps.mergeSources) into
//   `outputPath` when it is not empty (refused when it exists), else
//   PathMakeUnique(first input's folder + (mergeName or "转换结果") + "_合并.pdf"),
// and records how it ended in state.outcome (its result, the output path, the
// counts, the merge's diagnostic lines).
// The merged file is staged in the batch's own temporary folder and moved
// into place without replacing anything, so no user file is ever overwritten;
// without that folder, or with every name taken, nothing is merged.
// A cancel requested while the merge runs (`cancel`, may be null) keeps the
// staged file from being placed: the result is then MergeCancelled.
// Locked sources are opened through `unlock` (may be null: skipped). With
// `outputPassword` not empty the merged file is protected with it
// (steps.protect) before it is placed; a file that cannot be is not placed
// (WriteFailed). The pages go on sheets as `sheets` says; identical objects
// of the sources are written once unless `shareIdenticalObjects` is false.
void RunMergePhase(BatchState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                   const ConversionSink& sink, const ConversionSteps& steps, const BatchCancel* cancel = nullptr,
                   BatchUnlock* unlock = nullptr, std::u16string_view outputPassword = {},
                   const SheetOptions& sheets = {}, bool shareIdenticalObjects = true);

