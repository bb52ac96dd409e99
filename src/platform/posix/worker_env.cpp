// Linux workers need nothing started per thread: the imaging and automation
// backends set themselves up on first use. The imaging backend is stopped at
// the end, so that no thread of its outlives the batch.
#include "platform/worker_env.h"

#include "platform/imaging.h"

namespace platform {

WorkerThreadEnvironment::WorkerThreadEnvironment() { (void)comStarted_; imagingStarted_ = ImagingStartup(); }
WorkerThreadEnvironment::~WorkerThreadEnvironment() {
  if (imagingStarted_) ImagingShutdown();
}

}  // namespace platform
