// Private folders of the LibreOffice backend: created for the user alone,
// removed whole, never following a link.
#include "platform/libreoffice/soffice.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "base/text.h"
#include "platform/fs.h"

namespace platform::libreoffice {
namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

void RemoveBelow(int dirFd) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    if (IsDotName(e->d_name)) continue;
    if (::unlinkat(dirFd, e->d_name, 0) == 0) continue;
    int child = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) RemoveBelow(child);
    ::unlinkat(dirFd, e->d_name, AT_REMOVEDIR);
  }
  ::closedir(dir);  // closes dirFd
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::string data;
  if (ReadWholeFile(Utf8ToUtf16(from), data) == ReadStatus::OpenFailed) return false;
  return WriteNewFile(Utf8ToUtf16(to), data);
}

}  // namespace

std::string MakePrivateFolder() {
  std::string pattern = Utf16ToUtf8(TempPath()) + "tolvex_lo_XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

void RemoveFolderTree(const std::string& folder) {
  if (folder.empty()) return;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveBelow(fd);
  ::rmdir(folder.c_str());
}

bool CopyFolderTree(const std::string& from, const std::string& to) {
  if (::mkdir(to.c_str(), 0700) != 0) return false;
  DIR* dir = ::opendir(from.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* e = ::readdir(dir)) {
    if (IsDotName(e->d_name)) continue;
    std::string source = from + "/" + e->d_name;
    std::string target = to + "/" + e->d_name;
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      ok = CopyFolderTree(source, target) && ok;
    } else if (S_ISREG(st.st_mode)) {
      ok = CopyFile(source, target) && ok;
    }
  }
  ::closedir(dir);
  return ok;
}

std::string FileUrl(const std::string& absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolutePath) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

}  // namespace platform::libreoffice
