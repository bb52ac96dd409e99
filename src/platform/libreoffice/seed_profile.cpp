// The LibreOffice profile every application of ours starts from: made by
// LibreOffice itself from the offline settings with no document opened, kept
// in our cache folder, and only ever copied.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/stale_folders.h"
#include "platform/libreoffice/soffice.h"

namespace platform::libreoffice {
namespace {

constexpr const char* kSeedName = "office-profile";
constexpr const char* kStampName = "stamp";

struct SeedState {
  bool enabled = true;
  bool checked = false;
  std::string soffice;  // the program `folder` was checked for
  std::string folder;   // the valid seed (holding "profile" and the stamp), or empty
};
SeedState g_seed;

// Ours alone: a real folder (not a link), owned by us, closed to others.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

// $XDG_CACHE_HOME/tolvex-pdf-tools, or ~/.cache/tolvex-pdf-tools; empty when
// neither names an absolute folder or ours is not ours alone.
std::string CacheFolder() {
  std::string base;
  const char* xdg = ::getenv("XDG_CACHE_HOME");
  const char* home = ::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  const std::string folder = base + "/tolvex-pdf-tools";
  if (!MakeFolder(base) || !MakeFolder(folder) || !IsOwnPrivateFolder(folder)) return {};
  return folder;
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (ReadWholeFile(Utf8ToUtf16(path), text) != ReadStatus::Ok) return {};
  return text;
}

// What a seed was made by and holds: the real program, its installation's
// build, the language LibreOffice takes from the environment (it records it
// in the profile on its first start), and the settings. Empty when the
// program cannot be resolved.
std::string SeedStamp(const std::string& soffice) {
  char resolved[PATH_MAX];
  if (!::realpath(soffice.c_str(), resolved)) return {};
  std::string program(resolved);
  const std::string folder = program.substr(0, program.rfind('/') + 1);
  std::string stamp = "seed profile 1\nsoffice " + program + "\n";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
    const char* value = ::getenv(name);
    stamp.append(name).append("=").append(value ? value : "").append("\n");
  }
  return stamp + "versionrc\n" + ReadText(folder + "versionrc") + "\nsettings\n" +
         OfflineSettings(OfficeVersion(soffice));
}

bool IsSeed(const std::string& seed, const std::string& stamp) {
  return IsOwnPrivateFolder(seed) && ReadText(seed + "/" + kStampName) == stamp;
}

// A new folder in the cache, removed should the program be interrupted.
std::string MakeCacheWorkFolder(const std::string& cache, const char* prefix) {
  std::string pattern = cache + "/" + prefix + "XXXXXX";
  InterruptGuard guard;
  if (!::mkdtemp(pattern.data())) return {};
  RegisterCleanupFolder(Utf8ToUtf16(pattern));
  return pattern;
}

// Lets LibreOffice fill a profile of the offline settings and end, without
// any document, in a new folder of the cache; the stamp goes in last, once
// LibreOffice ended well and the settings are still there.
std::string BuildSeed(const std::string& soffice, const std::string& cache, const std::string& stamp) {
  const std::string building = MakeCacheWorkFolder(cache, "new-");
  if (building.empty()) return {};
  const std::string profile = building + "/profile";
  const std::string temp = building + "/tmp";
  const std::string version = OfficeVersion(soffice);
  bool ok = ::mkdir(profile.c_str(), 0700) == 0 && ::mkdir(temp.c_str(), 0700) == 0 &&
            WriteOfflineSettings(profile, version);
  if (ok) {
    const std::vector<std::string> argv = {soffice, "-env:UserInstallation=" + FileUrl(profile), "--headless",
                                           "--norestore", "--nologo", "--terminate_after_init"};
    const std::vector<std::string> environment = {"TMPDIR=" + temp, "TMP=" + temp, "TEMP=" + temp};
    int exitCode = -1;
    ok = RunProgram(argv, environment, &exitCode) == RunStatus::Exited && exitCode == 0;
  }
  // LibreOffice rewrites the settings file as it ends; ours must have survived.
  ok = ok && HoldsOfflineSettings(profile, version);
  platform::RemoveFolderTree(Utf8ToUtf16(temp));
  ok = ok && WriteNewFile(Utf8ToUtf16(building + "/" + kStampName), stamp);
  if (!ok) {
    RemoveFolderTree(building);
    return {};
  }
  return building;
}

// Puts the built seed in place of a stale one. Another process may have put
// its own there meanwhile: a valid one is kept and ours dropped.
bool InstallSeed(const std::string& built, const std::string& seed, const std::string& stamp) {
  struct stat st;
  if (::lstat(seed.c_str(), &st) == 0 && !IsSeed(seed, stamp)) {
    const std::string old = MakeCacheWorkFolder(seed.substr(0, seed.rfind('/')), "old-");
    if (old.empty() || ::rename(seed.c_str(), (old + "/stale").c_str()) != 0) {
      RemoveFolderTree(old);
      RemoveFolderTree(built);
      return false;
    }
    RemoveFolderTree(old);
  }
  bool moved = false;
  {
    // The marker goes before the move, so the seed holds none; the guard
    // keeps an interruption from finding the folder unmarked and unmoved.
    InterruptGuard guard;
    UnregisterCleanupFolder(Utf8ToUtf16(built));
    moved = ::rename(built.c_str(), seed.c_str()) == 0;
    if (!moved) RemoveFolderTree(built);
  }
  return IsSeed(seed, stamp);
}

void CheckSeed(const std::string& soffice) {
  g_seed.checked = true;
  g_seed.soffice = soffice;
  g_seed.folder.clear();
  const std::string stamp = SeedStamp(soffice);
  const std::string cache = stamp.empty() ? std::string() : CacheFolder();
  if (cache.empty()) return;
  const std::string seed = cache + "/" + kSeedName;
  // What a run killed while it made a seed left: by the sweep's rules (our
  // marker, its process gone).
  static constexpr std::u16string_view kWorkPrefixes[] = {u"new-", u"old-"};
  SweepStaleFolders(Utf8ToUtf16(cache + "/"), kWorkPrefixes);
  if (!IsSeed(seed, stamp)) {
    const std::string built = BuildSeed(soffice, cache, stamp);
    if (built.empty() || !InstallSeed(built, seed, stamp)) return;
  }
  g_seed.folder = seed;
}

}  // namespace

bool CopySeedProfile(const std::string& soffice, const std::string& to) {
  if (!g_seed.enabled || soffice.empty()) return false;
  if (!g_seed.checked || g_seed.soffice != soffice) CheckSeed(soffice);
  return !g_seed.folder.empty() && CopyFolderTree(g_seed.folder + "/profile", to);
}

void ForgetSeedProfileForTesting() {
  g_seed.checked = false;
  g_seed.folder.clear();
}

void SetSeedProfileEnabledForTesting(bool enabled) {
  ForgetSeedProfileForTesting();
  g_seed.enabled = enabled;
}

}  // namespace platform::libreoffice
