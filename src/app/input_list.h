// The input list: the ordered files of the next batch, the shared add step
// (sort each incoming batch by name, drop entries already listed), the folder
// scan, the drop handling and the reordering commands. The list view of the
// installed WindowShell always shows exactly g_inputFiles, row i = entry i.
// User-interface thread only; the batch works on its own copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Paths as they were obtained; no two are equal after ASCII case folding.
extern std::vector<std::u16string> g_inputFiles;

enum class MoveKind { Up = 1, Down = 2, Top = 3, Bottom = 4 };

// Rebuilds the list view from g_inputFiles; any selection is lost.
void RefreshListBox();

// Sorts a copy of `batch` by folded file name (stable; code unit order,
// shorter prefix first), appends each entry whose folded form is not yet
// listed, then refreshes. Existing entries keep their places. No extension or
// existence check.
void AddPaths(const std::vector<std::u16string>& batch);

// Appends to `batch` every non-folder entry directly inside `folder` that
// carries a convertible extension, grouped by extension in table order. A
// missing or unreadable folder appends nothing.
void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch);

// Expands dropped items: paths whose attributes cannot be read are skipped,
// folders are scanned one level deep, files are taken whatever their type.
// Nothing usable sets the status line to kStatusNothingDropped; otherwise
// AddPaths.
void AddDroppedPaths(std::vector<std::u16string> paths);

// Moves the selected rows as a block and restores the selection by path.
// Kinds other than Up, Down and Top act as Bottom.
void MoveSelection(MoveKind kind);
void MoveSelection(int kind);

// Drops the selected rows; nothing is selected afterwards.
void RemoveSelection();
void ClearList();

// IDC_ADD_FILES and IDC_ADD_FOLDER: ask the shell's dialogs, then add.
void OnAddFiles();
void OnAddFolder();

// The result buffer of a Win32-style multiple-selection open-file dialog:
// with `fileOffset` 0, or no zero just before it, the first zero-terminated
// string is the one path; otherwise that string is the folder and each
// following non-empty string, up to an empty one, a name inside it.
std::vector<std::u16string> ParseOpenFileNames(std::u16string_view buffer, std::size_t fileOffset);
