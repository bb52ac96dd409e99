// The batch worker: converts every input of a job in list order, then places
// each PDF beside its input or merges them all, cleans up and reports through
// the sink. Runs on whatever thread calls it; it starts and stops what the
// platform needs on that thread (COM and GDI+ on Windows) itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_state.h"
#include "app/conversion_steps.h"

// Texts of the per-file loop and the placement phase.
inline constexpr char16_t kCaptionConvertDone[] = u"转换完成";
inline constexpr char16_t kCaptionConvertPartial[] = u"部分转换失败";
// Reason given for a conversion when no private temporary folder could be made.
inline constexpr char16_t kTextNoTempFolder[] = u"无法创建临时文件夹";

struct BatchOutcome {
  std::u16string caption;
  std::u16string body;
  std::int32_t produced = 0;   // PDFs placed, or 1 for a merged file written
  std::int32_t failCount = 0;  // inputs whose conversion or placement failed
  std::int32_t skipped = 0;    // merge sources that contributed no page
};

// The batch itself. Every status text and, last, the job-done text go to
// `sink`; the outcome repeats the job-done text with the counts behind it.
BatchOutcome RunConversionBatch(const ConversionJob& job, const ConversionSink& sink,
                                const ConversionSteps& steps);

// The thread routine: owns and destroys the job, uses the real converters and
// merge, returns 0.
std::uint32_t ConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink);

// Starts ConversionWorker on a new std::thread stored in `thread` (a previous
// worker held there is joined first). False when the thread cannot be
// created; the job is then destroyed. `sink` must outlive the thread.
bool LaunchConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink, std::thread& thread);

// "<temp>TolvexPdfTools_<pid>_<tick>" + separator.
std::u16string BatchTempFolderName(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick);

// Creates the batch's temporary folder, private to the user, trying the tick
// counts tick, tick + 1, ... while the name is taken by anything (a folder, a
// file, a link). False when it cannot be created for another reason, or no
// free name was found; `tempDir` then names the last name tried.
bool CreateBatchTempFolder(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick,
                           std::u16string& tempDir);
