// The in-use marker's form and the sweep, shared by both backends; what a
// process stamp means and how a folder is looked at without following links
// is each backend's (posix/process_stamp.cpp, win32/process_stamp.cpp).
#include "platform/stale_folders.h"

#include <charconv>
#include <mutex>

#include "base/path.h"
#include "platform/fs.h"

namespace platform {
namespace {

// The batch folder (app/conversion_batch.cpp) and LibreOffice's private
// folders (platform/libreoffice/private_folder.cpp).
constexpr std::u16string_view kOurPrefixes[] = {u"TolvexPdfTools_", u"tolvex_lo_"};

constexpr std::size_t kMaxBootIdLength = 64;

// The name must be longer than the prefix, so a folder called just by a prefix does not match.
bool HasOurName(std::u16string_view name, std::span<const std::u16string_view> prefixes) {
  for (std::u16string_view prefix : prefixes)
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

// Decimal digits only, no sign, no leading zero (so one number has one text).
template <typename T>
bool ParseDecimal(std::string_view text, T& value) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // With only digits left, this still refuses a number too large for T.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool IsBootId(std::string_view text) {
  if (text.empty() || text.size() > kMaxBootIdLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  return true;
}

std::u16string MarkerPath(const std::u16string& folder) { return PathJoin(folder, kInUseMarkerName); }

}  // namespace

// An empty boot is written as a dash so that the third field is never blank: pid 812, start 4411
// and no boot give "812 4411 -" and a newline.
std::string ProcessStampText(const ProcessStamp& stamp) {
  return std::to_string(stamp.pid) + " " + std::to_string(stamp.start) + " " +
         (stamp.boot.empty() ? std::string("-") : stamp.boot) + "\n";
}

bool ParseProcessStamp(std::string_view text, ProcessStamp& stamp) {
  // The newline is written last, so a marker cut short while being written fails here instead of
  // passing with a shortened number.
  if (text.empty() || text.back() != '\n') return false;
  text.remove_suffix(1);
  const std::size_t first = text.find(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  ProcessStamp parsed;
  if (!ParseDecimal(text.substr(0, first), parsed.pid) || parsed.pid == 0) return false;
  if (!ParseDecimal(text.substr(first + 1, second - first - 1), parsed.start)) return false;
  // Takes all that remains, so a fourth field fails in IsBootId, which allows no space.
  const std::string_view boot = text.substr(second + 1);
  if (boot != "-") {
    if (!IsBootId(boot)) return false;
    parsed.boot = std::string(boot);
  }
  // Assigned only once every field has passed; on failure the caller's stamp is unchanged.
  stamp = std::move(parsed);
  return true;
}

bool MarkFolderInUse(const std::u16string& folder) {
  ProcessStamp stamp;
  if (!StampOfThisProcess(stamp)) return false;
  return WriteNewFile(MarkerPath(folder), ProcessStampText(stamp));
}

void UnmarkFolderInUse(const std::u16string& folder) { RemoveFile(MarkerPath(folder)); }

// Empties the folder around its marker and removes the marker after that. If the process dies
// midway, the marker is still there and a later sweep can finish the work; a folder without one is
// passed over. The result is that of the final removal alone.
bool RemoveMarkedFolder(const std::u16string& folder) {
  for (const FolderEntry& entry : ListFolder(folder, u"")) {
    if (entry.name == kInUseMarkerName) continue;
    const std::u16string path = PathJoin(folder, entry.name);
    // A link (even one to a folder) goes as a file, never followed.
    if (!RemoveFile(path)) RemoveFolderTree(path);
  }
  UnmarkFolderInUse(folder);
  return RemoveFolderTree(folder);
}

std::size_t SweepStaleFolders(const std::u16string& tempPath) { return SweepStaleFolders(tempPath, kOurPrefixes); }

std::size_t SweepStaleFolders(const std::u16string& tempPath, std::span<const std::u16string_view> prefixes) {
  std::size_t removed = 0;
  for (const FolderEntry& entry : ListFolder(tempPath, u"")) {
    if (!entry.isFolder || !HasOurName(entry.name, prefixes)) continue;
    // Joined without a separator, so tempPath must end with one.
    const std::u16string folder = tempPath + entry.name;
    std::string text;
    ProcessStamp stamp;
    // Each doubt keeps the folder: a marker that cannot be read or parsed, a process state other
    // than Gone, or a running process that names the folder.
    if (!ReadInUseMarker(folder, text) || !ParseProcessStamp(text, stamp)) continue;
    if (StateOfStampedProcess(stamp) != StampedProcess::Gone) continue;
    if (FolderNamedByARunningProcess(folder)) continue;
    if (RemoveMarkedFolder(folder)) ++removed;
  }
  return removed;
}

void SweepStaleFoldersOnce() {
  static std::once_flag once;
  // Callers arriving during the first sweep wait for it to end; later ones return at once. The
  // count of removed folders is dropped.
  std::call_once(once, [] { SweepStaleFolders(TempPath()); });
}

}  // namespace platform
