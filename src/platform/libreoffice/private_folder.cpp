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
#include "platform/crypto.h"
#include "platform/fs.h"
#include "platform/interrupt.h"

namespace platform::libreoffice {
namespace {

bool CopyFile(const std::string& from, const std::string& to) {
  std::string data;
  if (ReadWholeFile(Utf8ToUtf16(from), data) == ReadStatus::OpenFailed) return false;
  return WriteNewFile(Utf8ToUtf16(to), data);
}

}  // namespace

std::string MakePrivateFolder() {
  std::string pattern = Utf16ToUtf8(TempPath()) + "tolvex_lo_XXXXXX";
  InterruptGuard guard;  // made and registered as one step
  // mkdtemp overwrites the six X's in place, so from here on the pattern is the real path that
  // gets registered and returned.
  if (!::mkdtemp(pattern.data())) return {};
  RegisterCleanupFolder(Utf8ToUtf16(pattern));
  return pattern;
}

void RemoveFolderTree(const std::string& folder) {
  if (folder.empty()) return;
  // Qualified because this function hides the platform one of the same name. The registration is
  // dropped only afterwards, so an interruption midway still finds the folder listed.
  platform::RemoveFolderTree(Utf8ToUtf16(folder));
  UnregisterCleanupFolder(Utf8ToUtf16(folder));
}

bool CopyFolderTree(const std::string& from, const std::string& to) {
  // Fails when the target already exists, so a copy never merges into an older folder.
  if (::mkdir(to.c_str(), 0700) != 0) return false;
  DIR* dir = ::opendir(from.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* e = ::readdir(dir)) {
    if (std::string_view(e->d_name) == "." || std::string_view(e->d_name) == "..") continue;
    std::string source = from + "/" + e->d_name;
    std::string target = to + "/" + e->d_name;
    struct stat st;
    // lstat looks at the entry itself: a link matches neither branch below and is passed over
    // without failing the copy.
    if (::lstat(source.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      // The call stands left of && so that one failure does not stop the remaining entries; a
      // false result can leave a partial tree for the caller to remove.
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
    // Tested byte by byte: a space becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes
    // %C3%A9.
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

std::string InstanceSocket(const std::string& profileUrl) {
  std::string units;
  for (char16_t c : Utf8ToUtf16(profileUrl)) {
    // Low byte first: '/' (U+002F) is hashed as 2F 00.
    units += static_cast<char>(c & 0xFF);
    units += static_cast<char>(c >> 8);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_SingleOfficeIPC_";
  for (unsigned char byte : platform::Hash(platform::HashKind::Md5, units)) {
    // The byte 0x0A adds "a" and 0x00 adds "0", so the name's length varies.
    if (byte >= 16) name += kHex[byte >> 4];
    name += kHex[byte & 15];
  }
  return name;
}

std::string InstanceSocketOf(const std::vector<std::string>& argv) {
  static constexpr std::string_view kProfile = "-env:UserInstallation=";
  // The first match wins; an argument shorter than the prefix compares unequal.
  for (const std::string& a : argv)
    if (a.compare(0, kProfile.size(), kProfile) == 0) return InstanceSocket(a.substr(kProfile.size()));
  return {};
}

}  // namespace platform::libreoffice
