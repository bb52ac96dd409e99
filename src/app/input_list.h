// The input list's operations on plain lists of paths: the shared add step
// (sort each incoming batch by name, drop entries already listed), the folder
// scan, the expansion of dropped items and the reordering of selected rows.
// MainWindowModel applies them to the window's list; the command line uses
// the add step and the scan for its arguments.
#pragma once

#include <string>
#include <vector>

enum class MoveKind { Up = 1, Down = 2, Top = 3, Bottom = 4 };

// The add step on any list: sorts `batch` by folded file name (stable; code
// unit order, shorter prefix first) and appends each entry whose folded form
// is not yet in `list`. Existing entries keep their places. No extension or
// existence check.
void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list);

// Appends to `batch` every non-folder entry directly inside `folder` that
// carries a convertible extension, grouped by extension in table order. A
// missing or unreadable folder appends nothing.
void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch);

// Expands dropped items into a batch: paths whose attributes cannot be read
// are skipped, folders are scanned one level deep, files are taken whatever
// their type. Empty when nothing was usable.
std::vector<std::u16string> ExpandDroppedPaths(std::vector<std::u16string> paths);

// The rows of `list` in `rows` (ascending, without repeats, each valid) moved
// as a block. Kinds other than Up, Down and Top act as Bottom.
void MoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows, MoveKind kind);

// Drops the rows of `list` in `rows` (ascending, without repeats, each valid).
void RemoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows);
