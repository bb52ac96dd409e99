/*
 * Gives tests a folder of their own and access to files through the platform layer. TempDir holds
 * its path from construction to destruction, when RemoveTree empties the folder depth first.
 */
#include "support/temp_dir.h"

#include <atomic>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"

namespace {
std::atomic<std::uint32_t> g_counter{0};
}

TempDir::TempDir() {
  for (;;) {
    // The counter changes on each try, so a name that could not be created is not tried again, and
    // two folders made within one tick differ.
    std::u16string candidate = FormatText(u"%stolvex_test_%lu_%llu_%lu", platform::TempPath(),
                                          platform::ProcessId(), platform::TickCount64(),
                                          g_counter.fetch_add(1));
    if (platform::CreateFolder(candidate, true)) {
      path_ = candidate + kPathSeparator;
      return;
    }
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::u16string TempDir::operator/(std::u16string_view name) const { return PathJoin(path_, name); }

void RemoveTree(const std::u16string& folder) {
  for (const platform::FolderEntry& e : platform::ListFolder(folder, u"")) {
    std::u16string child = PathJoin(folder, e.name);
    // Unlinking first removes files and links alike; a link to a folder is
    // never followed into.
    if (!platform::RemoveFile(child) && e.isFolder) RemoveTree(child);
  }
  // Comes last because the folder has to be empty by now.
  platform::RemoveEmptyFolder(folder);
}

std::string ReadFileBytes(const std::u16string& path) {
  std::string data;
  platform::ReadWholeFile(path, data);
  return data;
}

std::u16string TestDataPath(std::u16string_view name) {
  return PathJoin(Utf8ToUtf16(TOLVEX_TEST_DATA_DIR), name);
}
