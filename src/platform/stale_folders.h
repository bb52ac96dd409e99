// Folders of ours left in the temporary folder by a process that could not
// clean up: killed outright (SIGKILL, the task manager), a power loss, a
// console Windows closed without running our handler. Every folder registered
// for the interruption cleanup (platform/interrupt.h) carries an in-use marker
// naming its process; a later start removes the folders whose process is gone.
//
// A folder is removed only when all of these hold: its name starts with one
// of ours ("TolvexPdfTools_", the batch folder; "tolvex_lo_", LibreOffice's
// private folder), it is a folder itself and not a link to one (a link is
// never followed), on Linux it belongs to this user, it holds a marker that
// is a regular file (not a link) in the exact form written here, and that
// marker's process is certainly gone, and no running process names the
// folder on its command line (an office started on it that outlived its
// owner still writes there). Whatever cannot be told for sure stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>

namespace platform {

// The marker's file name inside a folder in use.
inline constexpr char16_t kInUseMarkerName[] = u".tolvex_in_use";

// Who made a folder: the process id and what tells that process from a later
// one given the same id (Linux: its start time in clock ticks since boot and
// the boot's id; Windows: its creation time, and no boot id).
struct ProcessStamp {
  std::uint32_t pid = 0;
  std::uint64_t start = 0;
  std::string boot;  // [0-9a-f-], at most 64 characters; empty on Windows
};

// The marker's text ("pid start boot\n", boot "-" when empty), and back.
// ParseProcessStamp accepts exactly that form and nothing else.
std::string ProcessStampText(const ProcessStamp& stamp);
bool ParseProcessStamp(std::string_view text, ProcessStamp& stamp);

// This process's stamp; false when the system does not tell (no /proc).
bool StampOfThisProcess(ProcessStamp& stamp);

enum class StampedProcess {
  Running,  // the same process is still there
  Gone,     // no process has the id, or a different one has it, or the system restarted
  Unknown,  // cannot be told (no access): treated as running
};
StampedProcess StateOfStampedProcess(const ProcessStamp& stamp);

// True when a running process of this user has `folder`'s name on its
// command line after a separator, as an office started on a profile or
// output folder there does (Linux); true too when the processes cannot be
// listed. Windows: false, the offices started there take no folder of ours.
bool FolderNamedByARunningProcess(const std::u16string& folder);

// Writes this process's marker into `folder` (just created, so nothing has
// the marker's name yet). False, writing nothing, when the stamp cannot be
// had or the write fails: the folder is then never swept.
bool MarkFolderInUse(const std::u16string& folder);
// Removes the marker (before the folder is removed or left for a look).
void UnmarkFolderInUse(const std::u16string& folder);

// Removes a marked folder with everything in it, the marker last: a removal
// cut short leaves a folder a later start still knows as ours. True when the
// folder is gone.
bool RemoveMarkedFolder(const std::u16string& folder);

// The marker's text when `folder` is a folder (not a link) of this user and
// its marker a regular file (not a link) of a few bytes; otherwise false.
bool ReadInUseMarker(const std::u16string& folder, std::string& text);

// Removes every stale folder of ours directly inside `tempPath` (ending in a
// separator) by the rules above. Returns how many it removed.
std::size_t SweepStaleFolders(const std::u16string& tempPath);
// The same inside `folder` for names starting with one of `prefixes` (the
// unfinished work folders of a cache of ours).
std::size_t SweepStaleFolders(const std::u16string& folder, std::span<const std::u16string_view> prefixes);

// SweepStaleFolders(TempPath()) on the first call in a process; later calls
// return at once.
void SweepStaleFoldersOnce();

}  // namespace platform
