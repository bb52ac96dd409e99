// The batch as a thread routine with the real engines, and the start of that
// thread for the windows.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "app/conversion_job.h"
#include "app/conversion_sink.h"

// The thread routine: runs RunConversionBatch on the job with
// DefaultConversionSteps, owns and destroys the job, returns 0.
std::uint32_t ConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink);

// Starts ConversionWorker on a new std::thread stored in `thread` (a previous
// worker held there is joined first). False when the thread cannot be
// created; the job is then destroyed. `sink` must outlive the thread.
bool LaunchConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink, std::thread& thread);
