/*
 * Keeps an ordered list of input paths: adding, scanning, filtering, moving and removing. Dropped
 * items pass through ExpandDroppedPaths, which scans folders and filters by type, and its batch
 * can then go to AppendNewPaths for sorting and duplicate removal. The row operations work on the
 * path vector alone and take positions, so a caller that keeps ListedPaths beside the list must
 * bring it up to date itself after removing rows.
 */
#include "app/input_list.h"

#include <algorithm>

#include "app/listed_paths.h"
#include "app/window_layout.h"
#include "base/natural_order.h"
#include "base/format.h"
#include "base/path.h"
#include "convert/file_types.h"
#include "platform/fs.h"

// Builds the keys from the list for this one call; a caller that adds often can keep them and use
// the other overload.
void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list) {
  ListedPaths listed(list);
  AppendNewPaths(std::move(batch), list, listed);
}

void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list, ListedPaths& listed) {
  struct Keyed {
    std::u16string name;
    std::u16string path;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(batch.size());
  // The braces evaluate left to right, so the name is taken from the path before the path is moved
  // away.
  for (std::u16string& p : batch) keyed.push_back({PathFileName(p), std::move(p)});
  // Stable: equal names keep their batch order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return NaturalLess(a.name, b.name); });

  // Duplicates follow the file system's rule (ListedPathKey).
  listed.Reserve(listed.Size() + keyed.size());
  // Each accepted path joins the keys at once, so a path repeated within the batch is also
  // dropped, the first in sorted order staying.
  for (Keyed& k : keyed) {
    if (listed.Insert(k.path)) list.push_back(std::move(k.path));
  }
}

void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch) {
  for (const FileType& type : kFileTypes) {
    for (const platform::FolderEntry& e : platform::ListFolder(folder, type.extension)) {
      // Only the long name decides: a search pattern may also match a short
      // name (photo.jpg_original is PHOTO~1.JPG, a.tiff is A~1.TIF), which
      // would add a file under a type it is not.
      if (!e.isFolder && PathExtensionLower(e.name) == type.extension) batch.push_back(PathJoin(folder, e.name));
    }
  }
}

std::vector<std::u16string> ExpandDroppedPaths(std::vector<std::u16string> paths,
                                               std::vector<std::u16string>& refused) {
  std::vector<std::u16string> batch;
  for (std::u16string& path : paths) {
    platform::FileAttributes attributes;
    if (!platform::QueryAttributes(path, &attributes)) {
      refused.push_back(PathFileName(path));
    } else if (attributes.isFolder) {
      ScanFolder(path, batch);
    } else {
      batch.push_back(std::move(path));
    }
  }
  // Only directly dropped files can be refused here for their type; a folder's other files never
  // entered the batch and go unmentioned. Unreadable paths therefore come before unsupported ones
  // in refused.
  KeepConvertible(batch, refused);
  return batch;
}

void KeepConvertible(std::vector<std::u16string>& batch, std::vector<std::u16string>& refused) {
  std::erase_if(batch, [&refused](const std::u16string& path) {
    if (FindFileType(PathExtensionLower(path))) return false;
    refused.push_back(PathFileName(path));
    return true;
  });
}

std::u16string RefusedInputsText(const std::vector<std::u16string>& refused) {
  // With five refused files the text gives the count 5, three names and the closing 等.
  constexpr std::size_t kNamed = 3;
  if (refused.empty()) return u"";
  std::u16string names;
  for (std::size_t i = 0; i < refused.size() && i < kNamed; ++i) {
    if (i > 0) names += u"、";
    names += refused[i];
  }
  if (refused.size() > kNamed) names += u"等";
  return FormatText(u"已忽略 %d 个不支持的文件：%s", static_cast<std::int32_t>(refused.size()), names);
}

// Splits the list into picked and rest, then puts picked back after the unpicked rows that stood
// above the drop place. For A B C D E with rows 1 and 3 dropped before 4, A and C count towards
// at, giving A C B D E and returning 2. The result differs from before whenever picked rows stood
// above it.
int MoveRowsBefore(std::vector<std::u16string>& list, const std::vector<int>& rows, int before) {
  const int count = static_cast<int>(list.size());
  before = std::clamp(before, 0, count);
  std::vector<bool> selected(list.size(), false);
  for (int r : rows) selected[static_cast<std::size_t>(r)] = true;
  std::vector<std::u16string> picked, rest;
  int at = 0;  // rows of the rest above the drop place
  for (int j = 0; j < count; ++j) {
    if (selected[static_cast<std::size_t>(j)]) {
      picked.push_back(std::move(list[static_cast<std::size_t>(j)]));
    } else {
      if (j < before) ++at;
      rest.push_back(std::move(list[static_cast<std::size_t>(j)]));
    }
  }
  list.clear();
  for (int j = 0; j < at; ++j) list.push_back(std::move(rest[static_cast<std::size_t>(j)]));
  for (std::u16string& p : picked) list.push_back(std::move(p));
  for (std::size_t j = static_cast<std::size_t>(at); j < rest.size(); ++j) list.push_back(std::move(rest[j]));
  return at;
}

void MoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows, MoveKind kind) {
  if (rows.empty()) return;
  std::vector<bool> selected(list.size(), false);
  for (int r : rows) selected[static_cast<std::size_t>(r)] = true;

  // Going from the top lets a selected run climb together: each swap clears the mark below,
  // freeing the place for the next row. With rows 0 and 2 of A B C D, A stays and C passes B. A
  // run already at the top does not move.
  if (kind == MoveKind::Up) {
    for (std::size_t j = 1; j < list.size(); ++j) {
      if (selected[j] && !selected[j - 1]) {
        std::swap(list[j - 1], list[j]);
        selected[j - 1] = true;
        selected[j] = false;
      }
    }
  } else if (kind == MoveKind::Down) {
    // Mirrors Up from the bottom, starting at the last row but one. The list is not empty here,
    // since rows holds at least one valid index, so the subtraction cannot wrap.
    for (std::size_t j = list.size() - 1; j-- > 0;) {
      if (selected[j] && !selected[j + 1]) {
        std::swap(list[j], list[j + 1]);
        selected[j + 1] = true;
        selected[j] = false;
      }
    }
  } else {
    // Top and Bottom differ only in which part goes back first; both parts keep their inner order.
    std::vector<std::u16string> picked, rest;
    for (std::size_t j = 0; j < list.size(); ++j)
      (selected[j] ? picked : rest).push_back(std::move(list[j]));
    list.clear();
    const bool top = kind == MoveKind::Top;
    for (auto* part : {top ? &picked : &rest, top ? &rest : &picked})
      for (std::u16string& p : *part) list.push_back(std::move(p));
  }
}

// Walks list and rows in step, which is why rows must ascend without repeats: given 3 then 1, next
// would wait at 1 after that row had passed, and row 1 would stay.
void RemoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows) {
  std::vector<std::u16string> kept;
  std::size_t next = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (next < rows.size() && static_cast<std::size_t>(rows[next]) == i) {
      ++next;
      continue;
    }
    kept.push_back(std::move(list[i]));
  }
  list = std::move(kept);
}
