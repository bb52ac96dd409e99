// Where the running program lives, for the files installed or built beside
// it (the imaging module, the office bridge).
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, without a trailing '/'; empty when
// it cannot be told.
std::string ProgramFolder();

}  // namespace platform
