// How a batch ended, as data: which of its outcomes it reached, the counts and
// the lists behind it. BatchOutcomeTexts is the one place that words it for
// the result box and the command line; the command line's exit status is read
// from the data, never from the words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/log/failure_codes.h"
#include "platform/fs.h"

enum class BatchResult : std::uint8_t {
  Converted,         // without merging: every input converted and placed ("转换完成")
  ConvertedPartly,   // without merging: some input failed to convert or to be placed
  Merged,            // the merged file is written ("合并完成")
  MergeNoStaging,    // no private temporary folder: the merge was not run
  MergeNameTaken,    // the output name (or each numbered one) is taken: nothing written
  MergeNoPages,      // no source gave a page, or there was none to merge
  MergeWriteFailed,  // the merge or the move into place failed (mergeStatus says how)
  Cancelled,         // without merging: stopped by the user; what was converted is placed
  MergeCancelled,    // with merging: stopped by the user before the merged file was placed
};

// An input whose conversion or placement failed.
struct FailedInput {
  std::u16string name;    // the file name, without its folder
  std::u16string reason;  // one line for the user
};

struct BatchOutcome {
  BatchResult result = BatchResult::Converted;
  // PDFs placed beside their inputs, or 1 for a merged file written.
  std::int32_t produced = 0;
  // Merge sources that gave no page.
  std::int32_t skipped = 0;
  // PDFs left out as this program's own outputs of other inputs (app/own_outputs.h).
  std::int32_t ownOutputsSkipped = 0;
  // Cancelled, MergeCancelled: inputs never finished (the one in progress
  // when the cancel came and those after it).
  std::int32_t remaining = 0;
  // Conversion failures in input order, then placement failures.
  std::vector<FailedInput> failed;
  // Inputs converted without some of their parts (an OFD's missing image,
  // page or font), in input order, each with what was left out.
  std::vector<FailedInput> incomplete;
  // Inputs refused before the batch (missing, unsupported), with why.
  std::vector<FailedInput> skippedInputs;
  // Converted: the folder of the last PDF placed; empty when none was.
  std::u16string outputFolder;
  // Merged: the file written; MergeNameTaken: the name found taken.
  std::u16string outputPath;
  bool exactOutput = false;  // outputPath was given (the command line's -o), not numbered
  std::int32_t pageCount = 0;
  std::int32_t bookmarkCount = 0;
  std::int32_t mergedSources = 0;  // sources that contributed pages
  // MergeNoPages, MergeWriteFailed: how the merge ended (its text is the
  // table's, pdf/log/failure_codes.h).
  MergeStatus mergeStatus = MergeStatus::Ok;
  // MergeWriteFailed: why the file could not be written or placed, as far as
  // the system told.
  platform::WriteFailure writeFailure = platform::WriteFailure::Other;
  std::vector<std::u16string> diagnostics;  // the merge's diagnostic lines, for the log only
  // Merge sources that gave no page (the input's name, the plain reason),
  // and the names of the damaged ones whose pages were recovered.
  std::vector<FailedInput> mergeSkipped;
  std::vector<std::u16string> repaired;
  // Merged sources whose signatures could not stay valid (seals kept, the
  // signed files attached).
  std::int32_t signaturesDropped = 0;
  // Merging: the inputs left out as duplicates of earlier ones, and the
  // groups of a PDF and an OFD of one stem (app/duplicate_inputs.h).
  std::vector<std::u16string> duplicatesSkipped;
  std::vector<std::u16string> possibleDuplicates;
};

struct OutcomeTexts {
  std::u16string caption;
  std::u16string body;
};

// The caption and body of the result box (the job-done text is caption, one
// line feed, body).
OutcomeTexts BatchOutcomeTexts(const BatchOutcome& outcome);

// Why a write failed, in the words a user reads: the folder is read-only,
// the disk is full, another program holds the file; "写出失败" otherwise.
std::u16string_view WriteFailureText(platform::WriteFailure why);

// True for the captions of a batch that failed in whole or in part, whose
// box carries the warning icon.
bool IsFailureCaption(std::u16string_view caption);

// The first 12 lines without their trailing line breaks (empty ones dropped),
// each followed by one line feed, and "…（共 %d 条）\n" when there were more.
std::u16string ListFirstLines(const std::vector<std::u16string>& lines);
