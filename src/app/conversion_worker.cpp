#include "app/conversion_worker.h"

#include <system_error>
#include <utility>

#include "app/conversion_batch.h"
#include "app/conversion_steps.h"

std::uint32_t ConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink) {
  RunConversionBatch(*job, sink, DefaultConversionSteps());
  job.reset();
  return 0;
}

bool LaunchConversionWorker(std::unique_ptr<ConversionJob> job, const ConversionSink& sink, std::thread& thread) {
  // The previous batch has already reported its end; its thread is finishing.
  if (thread.joinable()) thread.join();
  try {
    thread = std::thread([owned = std::move(job), &sink]() mutable { ConversionWorker(std::move(owned), sink); });
  } catch (const std::system_error&) {
    return false;  // the lambda, and with it the job, is gone
  }
  return true;
}
