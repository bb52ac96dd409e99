// Pieces of the LibreOffice automation backend: finding soffice, private
// folders, and running one conversion as a child process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::libreoffice {

// The soffice program: the first executable "soffice" on PATH (absolute
// entries only), then the usual install folders. Empty when there is none.
std::string FindSoffice();

// A new folder only the user may enter, under the temporary path, registered
// for removal should the program be interrupted. Empty on failure.
std::string MakePrivateFolder();

// Removes `folder` and everything below it (links are removed, never
// followed) and drops its registration.
void RemoveFolderTree(const std::string& folder);

// Puts the offline, local-only settings into the profile folder `profile`
// (its user/registrymodifications.xcu) unless they are there already: no
// network access, no linked content from outside the document, no macros.
bool WriteOfflineSettings(const std::string& profile);
std::string_view OfflineSettings();  // the file's text, for tests

// Copies a folder tree of plain files and folders (links are skipped).
bool CopyFolderTree(const std::string& from, const std::string& to);

// A fresh profile makes LibreOffice start about a third slower, so the first
// profile that converted is kept, in a private folder of its own, for the life
// of the process, and later applications start from a copy of it. Used by the
// one converting thread only.
// Copies the kept profile to the new folder `to`; false when none is kept or
// the copy failed.
bool CopySeedProfile(const std::string& to);
// Moves `profile` away to be the kept one when none is kept yet and
// LibreOffice has initialised it; otherwise leaves it.
void KeepAsSeedProfile(const std::string& profile);
void ForgetSeedProfileForTesting();

// "file://" + the percent-encoded absolute path.
std::string FileUrl(const std::string& absolutePath);

// Failed: it could not be started, or it ended by a signal.
enum class RunStatus { Exited, TimedOut, Failed };

// Runs `argv` (argv[0] the program's path) directly, without a shell, with
// standard input and output on /dev/null and in a process group of its own,
// which is registered for the interruption cleanup while it runs. The child
// gets our environment with each "NAME=value" of `environment` in place of
// the variable of that name. A run longer than the timeout is killed, whole
// group, and reports TimedOut.
RunStatus RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                     int* exitCode);

// How long one conversion may run before its process group is killed.
// Three minutes: far beyond any document a batch meets, short enough that a
// hung LibreOffice does not stall the batch for good.
inline constexpr std::uint32_t kDefaultTimeoutMs = 180000;
std::uint32_t ConversionTimeoutMs();
void SetConversionTimeoutMsForTesting(std::uint32_t milliseconds);  // 0 restores the default

}  // namespace platform::libreoffice
