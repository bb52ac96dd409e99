/*
 * Finds the program's folder by resolving the kernel's link to the running executable.
 */
#include "platform/posix/program_folder.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink truncates silently, so a completely filled buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  const std::string exe(buffer.data(), static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace platform
