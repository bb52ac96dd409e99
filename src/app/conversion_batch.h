// The batch itself: converts every input of a job (input_conversions.h), then places
// each PDF beside its input or merges them all, cleans up and reports through
// the sink. Runs on whatever thread calls it; it starts and stops what the
// platform needs on that thread (COM and GDI+ on Windows) itself.
#pragma once

#include <cstdint>
#include <string>

#include "app/batch_outcome.h"
#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"
#include "app/input_conversions.h"

// Reason given for a converted input whose PDF could not be protected.
inline constexpr char16_t kTextProtectFailed[] = u"加密输出失败";

// Every status text and, last, the job-done text (BatchOutcomeTexts of the
// outcome) go to `sink`; the outcome is returned as well.
BatchOutcome RunConversionBatch(const ConversionJob& job, const ConversionSink& sink,
                                const ConversionSteps& steps);

// "<temp>TolvexPdfTools_<pid>_<tick>" + separator.
std::u16string BatchTempFolderName(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick);

// Creates the batch's temporary folder, private to the user, trying the tick
// counts tick, tick + 1, ... while the name is taken by anything (a folder, a
// file, a link). False when it cannot be created for another reason, or no
// free name was found; `tempDir` then names the last name tried.
bool CreateBatchTempFolder(const std::u16string& tempPath, std::uint32_t processId, std::uint64_t tick,
                           std::u16string& tempDir);
