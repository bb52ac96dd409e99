#include "platform/automation.h"

namespace platform {

// Word and PowerPoint are started and quit for every file: nothing is kept.
void EndKeptApplications() {}

}  // namespace platform
