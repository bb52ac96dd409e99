// The LibreOffice profile kept as the template of later applications.
#include <stdio.h>
#include <sys/stat.h>

#include "platform/libreoffice/soffice.h"

namespace platform::libreoffice {
namespace {

struct SeedProfile {
  std::string folder;  // private folder holding "profile", or empty
  ~SeedProfile() { RemoveFolderTree(folder); }
};
SeedProfile g_seed;

}  // namespace

bool CopySeedProfile(const std::string& to) {
  return !g_seed.folder.empty() && CopyFolderTree(g_seed.folder + "/profile", to);
}

void KeepAsSeedProfile(const std::string& profile) {
  if (!g_seed.folder.empty()) return;
  // LibreOffice fills "user" on its first start; an empty profile saves nothing.
  struct stat st;
  if (::stat((profile + "/user").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::string seed = MakePrivateFolder();
  if (seed.empty()) return;
  if (::rename(profile.c_str(), (seed + "/profile").c_str()) == 0) {
    g_seed.folder = seed;
  } else {
    RemoveFolderTree(seed);
  }
}

void ForgetSeedProfileForTesting() {
  RemoveFolderTree(g_seed.folder);
  g_seed.folder.clear();
}

}  // namespace platform::libreoffice
