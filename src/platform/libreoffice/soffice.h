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
// network access, no linked content from outside the document, no macros;
// and, when `officeVersion` (OfficeVersion's answer) is not empty, that
// version as the one the profile last ran, which spares LibreOffice's
// start-up self-tests.
bool WriteOfflineSettings(const std::string& profile, std::string_view officeVersion);
// True when the profile's settings file holds those settings (and the version).
bool HoldsOfflineSettings(const std::string& profile, std::string_view officeVersion);
std::string OfflineSettings(std::string_view officeVersion);  // the file's text, for tests

// The MAJOR.MINOR version of the LibreOffice installation `soffice` belongs
// to, from the installation's bootstrap settings beside the real program
// (links followed); empty when they are not there or name no plain version.
std::string OfficeVersion(const std::string& soffice);
std::string OfficeVersionFromBootstrap(std::string_view bootstraprc);  // the parse, for tests

// The import options of LibreOffice's text-CSV filter for a .csv file's
// bytes: comma-separated, double quotes, and its character set, UTF-8 when
// the bytes are valid UTF-8 (with or without a byte-order mark), else GBK,
// the code page Excel writes its CSV files in on Chinese Windows.
std::string CsvImportOptions(std::string_view data);

// Copies a folder tree of plain files and folders (links are skipped).
bool CopyFolderTree(const std::string& from, const std::string& to);

// Every application starts from a copy of a seed profile: a profile LibreOffice
// fills on its first start (a quarter of a second of every start from an empty
// one) made once by `soffice` itself from the offline settings with no
// document opened, so that it holds no trace of anyone's file, and never
// written to by a conversion. It is kept in our cache folder
// ($XDG_CACHE_HOME or ~/.cache, then tolvex-pdf-tools/: a real folder of the
// user's, closed to others, or none is used), stamped with the program,
// installation build and environment language it was made for and the
// settings it holds; a seed of another stamp is made anew. Used by the one
// converting thread only.
// Copies the seed for `soffice` into the new folder `to`, making it first
// when there is none; false when none could be made or the copy failed (the
// caller starts from an empty profile then).
bool CopySeedProfile(const std::string& soffice, const std::string& to);
// Tests: forget what this process found (as a new process would), or switch
// the seed off (every profile starts empty) and on.
void ForgetSeedProfileForTesting();
void SetSeedProfileEnabledForTesting(bool enabled);

// "file://" + the percent-encoded absolute path.
std::string FileUrl(const std::string& absolutePath);

// The socket file an office started on the profile `profileUrl` makes in
// /tmp to find a second start of itself: named by the MD5 of the URL's
// UTF-16 code units, each byte in lower-case hex without leading zero. An
// office ended by a signal leaves it behind.
std::string InstanceSocket(const std::string& profileUrl);
// The InstanceSocket of the profile an argument list names
// (-env:UserInstallation=URL); empty when none does.
std::string InstanceSocketOf(const std::vector<std::string>& argv);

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

// How long one conversion may run before its process group is killed: the
// batch's office time limit (platform/office_limit.h).
std::uint32_t ConversionTimeoutMs();
void SetConversionTimeoutMsForTesting(std::uint32_t milliseconds);  // 0 restores the setting

}  // namespace platform::libreoffice
