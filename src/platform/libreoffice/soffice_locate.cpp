// Finding the soffice program.
#include "platform/libreoffice/soffice.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace platform::libreoffice {
namespace {

// Tries candidate paths in a fixed order, first the absolute PATH entries and then the install
// places, and returns the first that is a regular file, links followed, which this process may
// execute. Nothing is run or cached, so every call looks at the environment and the disk again.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// /opt/libreoffice7.6/program/soffice and the like, newest name first.
std::vector<std::string> OptInstalls() {
  std::vector<std::string> found;
  DIR* dir = ::opendir("/opt");
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.starts_with("libreoffice")) found.push_back("/opt/" + std::string(name) + "/program/soffice");
  }
  ::closedir(dir);
  // readdir gives no order; sorting through reverse iterators leaves the paths descending, so
  // libreoffice7.6 is tried before libreoffice7.5.
  std::sort(found.rbegin(), found.rend());
  return found;
}

}  // namespace

std::string FindSoffice() {
  if (const char* path = ::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      std::size_t colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      // With "/usr/bin::bin:/opt/x" the entries are "/usr/bin", "", "bin" and "/opt/x", and the
      // middle two are skipped. Without a further colon the rest becomes empty, which ends the
      // loop after this entry.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      // A relative entry would make the program depend on the current folder.
      if (entry.empty() || entry.front() != '/') continue;
      std::string candidate = std::string(entry) + "/soffice";
      if (IsExecutableFile(candidate)) return candidate;
    }
  }
  std::vector<std::string> usual = {"/usr/bin/soffice", "/usr/local/bin/soffice",
                                    "/usr/lib/libreoffice/program/soffice",
                                    "/usr/lib64/libreoffice/program/soffice",
                                    "/usr/local/lib/libreoffice/program/soffice"};
  for (std::string& opt : OptInstalls()) usual.push_back(std::move(opt));
  usual.push_back("/snap/bin/libreoffice");
  for (const std::string& candidate : usual) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace platform::libreoffice
