#include "app/input_list.h"

#include <algorithm>
#include <unordered_set>

#include "app/window_layout.h"
#include "app/window_shell.h"
#include "base/path.h"
#include "base/text.h"
#include "convert/file_types.h"
#include "platform/fs.h"

std::vector<std::u16string> g_inputFiles;

namespace {

// Code unit order over unsigned 16-bit values; a prefix sorts first.
bool KeyLess(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The selected rows that exist in the model, ascending and without repeats.
std::vector<int> ValidSelection() {
  if (!g_windowShell) return {};
  std::vector<int> rows = g_windowShell->SelectedRows();
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int count = static_cast<int>(g_inputFiles.size());
  std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
  return rows;
}

}  // namespace

void RefreshListBox() {
  if (g_windowShell) g_windowShell->SetListRows(g_inputFiles);
}

void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list) {
  struct Keyed {
    std::u16string key;
    std::u16string path;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(batch.size());
  for (std::u16string& p : batch) keyed.push_back({ToLowerAscii(PathFileName(p)), std::move(p)});
  // Stable: equal names keep their batch order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return KeyLess(a.key, b.key); });

  // A set of folded paths keeps large folders from costing a scan per entry.
  std::unordered_set<std::u16string> listed;
  listed.reserve(list.size() + keyed.size());
  for (const std::u16string& entry : list) listed.insert(ToLowerAscii(entry));
  for (Keyed& k : keyed) {
    if (listed.insert(ToLowerAscii(k.path)).second) list.push_back(std::move(k.path));
  }
}

void AddPaths(const std::vector<std::u16string>& batch) {
  AppendNewPaths(batch, g_inputFiles);
  RefreshListBox();
}

void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch) {
  for (const FileType& type : kFileTypes) {
    for (const platform::FolderEntry& e : platform::ListFolder(folder, type.extension)) {
      if (!e.isFolder) batch.push_back(PathJoin(folder, e.name));
    }
  }
}

void AddDroppedPaths(std::vector<std::u16string> paths) {
  std::vector<std::u16string> batch;
  for (std::u16string& path : paths) {
    platform::FileAttributes attributes;
    if (!platform::QueryAttributes(path, &attributes)) continue;
    if (attributes.isFolder) {
      ScanFolder(path, batch);
    } else {
      batch.push_back(std::move(path));
    }
  }
  paths.clear();
  if (batch.empty()) {
    if (g_windowShell) g_windowShell->SetStatusText(kStatusNothingDropped);
    return;
  }
  AddPaths(batch);
}

void MoveSelection(MoveKind kind) {
  const int count = static_cast<int>(g_inputFiles.size());
  if (count <= 0) return;
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;

  std::vector<std::u16string> remembered;
  std::vector<bool> selected(static_cast<std::size_t>(count), false);
  for (int r : rows) {
    remembered.push_back(g_inputFiles[static_cast<std::size_t>(r)]);
    selected[static_cast<std::size_t>(r)] = true;
  }

  std::vector<std::u16string> order = g_inputFiles;
  if (kind == MoveKind::Up) {
    for (std::size_t j = 1; j < order.size(); ++j) {
      if (selected[j] && !selected[j - 1]) {
        std::swap(order[j - 1], order[j]);
        selected[j - 1] = true;
        selected[j] = false;
      }
    }
  } else if (kind == MoveKind::Down) {
    for (std::size_t j = order.size() - 1; j-- > 0;) {
      if (selected[j] && !selected[j + 1]) {
        std::swap(order[j], order[j + 1]);
        selected[j + 1] = true;
        selected[j] = false;
      }
    }
  } else {
    std::vector<std::u16string> picked, rest;
    for (std::size_t j = 0; j < order.size(); ++j)
      (selected[j] ? picked : rest).push_back(std::move(order[j]));
    order.clear();
    const bool top = kind == MoveKind::Top;
    for (auto* part : {top ? &picked : &rest, top ? &rest : &picked})
      for (std::u16string& p : *part) order.push_back(std::move(p));
  }

  g_inputFiles = std::move(order);
  RefreshListBox();
  if (!g_windowShell) return;
  // Exact, case-sensitive comparison with the remembered paths.
  for (int row = 0; row < count; ++row) {
    const std::u16string& path = g_inputFiles[static_cast<std::size_t>(row)];
    bool on = std::find(remembered.begin(), remembered.end(), path) != remembered.end();
    g_windowShell->SetRowSelected(row, on);
  }
}

void MoveSelection(int kind) {
  switch (kind) {
    case 1: MoveSelection(MoveKind::Up); break;
    case 2: MoveSelection(MoveKind::Down); break;
    case 3: MoveSelection(MoveKind::Top); break;
    default: MoveSelection(MoveKind::Bottom); break;
  }
}

void RemoveSelection() {
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;
  std::vector<std::u16string> kept;
  std::size_t next = 0;
  for (std::size_t i = 0; i < g_inputFiles.size(); ++i) {
    if (next < rows.size() && static_cast<std::size_t>(rows[next]) == i) {
      ++next;
      continue;
    }
    kept.push_back(std::move(g_inputFiles[i]));
  }
  g_inputFiles = std::move(kept);
  RefreshListBox();
}

void ClearList() {
  g_inputFiles.clear();
  RefreshListBox();
}

void OnAddFiles() {
  if (!g_windowShell) return;
  std::vector<std::u16string> paths;
  if (!g_windowShell->ChooseFiles(&paths)) return;
  AddPaths(paths);
}

void OnAddFolder() {
  if (!g_windowShell) return;
  std::u16string folder;
  if (!g_windowShell->ChooseFolder(&folder)) return;
  std::vector<std::u16string> batch;
  ScanFolder(folder, batch);
  if (batch.empty()) {
    g_windowShell->ShowMessage(kTextEmptyFolder, kCaptionNotice, MessageIcon::Information);
    return;
  }
  AddPaths(batch);
}

std::vector<std::u16string> ParseOpenFileNames(std::u16string_view buffer, std::size_t fileOffset) {
  auto stringAt = [buffer](std::size_t pos) {
    std::size_t end = buffer.find(u'\0', pos);
    if (end == std::u16string_view::npos) end = buffer.size();
    return buffer.substr(pos, end - pos);
  };
  std::vector<std::u16string> out;
  if (buffer.empty()) return out;
  std::u16string_view first = stringAt(0);
  const bool single = fileOffset == 0 || fileOffset > buffer.size() || buffer[fileOffset - 1] != u'\0';
  if (single) {
    if (!first.empty()) out.emplace_back(first);
    return out;
  }
  std::size_t pos = first.size() + 1;
  while (pos < buffer.size()) {
    std::u16string_view name = stringAt(pos);
    if (name.empty()) break;
    out.push_back(PathJoin(first, name));
    pos += name.size() + 1;
  }
  return out;
}
