// Converters and merges of the tests' own making, so the worker's logic runs
// without real images, office suites or PDF engines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_outcome.h"
#include "app/conversion_batch.h"
#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"

struct FakeEngines {
  // Conversion: writes "from:<source>" to the destination, unless the file
  // name is listed in failWith (then it fails with that reason, leaving a
  // partial file behind when leavePartial is set).
  std::map<std::u16string, std::u16string> failWith;
  // Converted, with this note on what was left out (an OFD's missing parts).
  std::map<std::u16string, std::u16string> noteWith;
  bool leavePartial = false;
  std::vector<std::u16string> convertedDestinations;

  // Merge: records its arguments, returns `status` with `result`, and writes
  // "merged" to the output when the status is Ok.
  bool mergeCalled = false;
  std::vector<std::u16string> mergePaths, mergeTitles;
  std::u16string mergeOutput;
  MergeStatus status = MergeStatus::Ok;
  MergeResult result;
  // Something another process puts at this path while the merge runs.
  std::u16string plantDuringMerge;

  // Cancelling (the batch's own request object, set by BatchRun): during the
  // conversion call number cancelAtConversion (1-based; 0: never), which then
  // succeeds, or fails with what it wrote left behind as an office suite
  // ended by the cancel would when cancelEndsConversion is set; or while the
  // merge runs.
  std::shared_ptr<BatchCancel> cancel;
  int cancelAtConversion = 0;
  bool cancelEndsConversion = false;
  bool cancelDuringMerge = false;
  int conversionCalls = 0;
};

inline FakeEngines& Fakes() {
  static FakeEngines engines;
  return engines;
}

inline bool FakeConvert(const std::u16string& source, const std::u16string& destination, std::u16string& error,
                        const ImageOptions&) {
  FakeEngines& f = Fakes();
  if (++f.conversionCalls == f.cancelAtConversion && f.cancel) {
    f.cancel->Request();
    if (f.cancelEndsConversion) {
      platform::WriteNewFile(destination, "half written");
      error = u"Word 导出PDF失败";
      return false;
    }
  }
  auto it = f.failWith.find(PathFileName(source));
  if (it != f.failWith.end()) {
    if (f.leavePartial) platform::WriteNewFile(destination, "partial");
    error = it->second;
    return false;
  }
  f.convertedDestinations.push_back(destination);
  if (auto note = f.noteWith.find(PathFileName(source)); note != f.noteWith.end()) error = note->second;
  return platform::WriteNewFile(destination, "from:" + Utf16ToUtf8(source));
}

inline MergeStatus FakeMerge(const std::vector<std::u16string>& paths, const std::vector<std::u16string>& titles,
                             const std::u16string& output, MergeResult& result) {
  FakeEngines& f = Fakes();
  f.mergeCalled = true;
  f.mergePaths = paths;
  f.mergeTitles = titles;
  f.mergeOutput = output;
  if (f.cancelDuringMerge && f.cancel) f.cancel->Request();
  result = f.result;
  result.status = f.status;
  if (!f.plantDuringMerge.empty()) platform::WriteNewFile(f.plantDuringMerge, "planted");
  if (f.status == MergeStatus::Ok && !platform::WriteWholeFile(output, "merged")) return MergeStatus::WriteFailed;
  return f.status;
}

// Runs one batch with the fakes and keeps what the sink heard.
struct BatchRun {
  std::vector<std::u16string> statuses;
  std::vector<BatchProgress> progress;
  std::vector<OutputPlace> places;
  std::vector<std::u16string> done;
  BatchOutcome outcome;

  BatchRun(const std::vector<std::u16string>& files, bool merge, const std::u16string& mergeName = u"",
           const std::u16string& outputPath = u"") {
    ConversionSink sink;
    sink.status = [this](std::u16string t) { statuses.push_back(std::move(t)); };
    sink.jobDone = [this](std::u16string t) { done.push_back(std::move(t)); };
    sink.progress = [this](BatchProgress p) { progress.push_back(p); };
    sink.outputPlace = [this](OutputPlace p) { places.push_back(std::move(p)); };
    ConversionSteps steps;
    steps.convert = &FakeConvert;
    steps.merge = &FakeMerge;
    auto job = BuildConversionJob(files, merge, mergeName);
    job->mergeOutputPath = outputPath;
    Fakes().cancel = job->cancel;
    outcome = RunConversionBatch(*job, sink, steps);
    Fakes().cancel.reset();
  }
  std::u16string text() const { return done.size() == 1 ? done[0] : u"<not exactly one job-done>"; }
};

// "[PdfMerger] line 1\n" ... "[PdfMerger] line <count>\n": as a list of
// diagnostic lines, and as the text they make.
inline std::vector<std::u16string> NumberedLines(int count) {
  std::vector<std::u16string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(FormatText(u"[PdfMerger] line %d\n", i));
  return lines;
}

inline std::u16string FirstNumbered(int count) {
  std::u16string text;
  for (const std::u16string& line : NumberedLines(count)) text += line;
  return text;
}
