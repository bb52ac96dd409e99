// Linux workers need nothing started per thread: the imaging and automation
// backends set themselves up on first use.
#include "platform/worker_env.h"

namespace platform {

WorkerThreadEnvironment::WorkerThreadEnvironment() { (void)comStarted_; (void)imagingStarted_; }
WorkerThreadEnvironment::~WorkerThreadEnvironment() = default;

}  // namespace platform
