// The input list's operations on plain lists of paths: the shared add step
// (sort each incoming batch by name, drop entries already listed), the folder
// scan, the expansion of dropped items and the reordering of selected rows.
// MainWindowModel applies them to the window's list; the command line uses
// the add step and the scan for its arguments.
#pragma once

#include <string>
#include <vector>

class ListedPaths;

enum class MoveKind { Up = 1, Down = 2, Top = 3, Bottom = 4 };

// The add step on any list: sorts `batch` by file name in natural order
// (base/natural_order.h; stable) and appends each entry that names no
// listed path by the file system's rule (platform::PathIdentityKey: exact on
// Linux, ASCII case-folded on Windows). Existing entries keep their places. No extension or
// existence check.
void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list);
// The same with the keys of `list` kept by the caller: `listed` must hold
// exactly the entries of `list` and is brought up to date with it.
void AppendNewPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& list, ListedPaths& listed);

// Appends to `batch` every non-folder entry directly inside `folder` that
// carries a convertible extension, grouped by extension in table order. A
// missing or unreadable folder appends nothing.
void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch);

// Expands dropped items into a batch: folders are scanned one level deep,
// files are taken when their type is convertible. Paths whose attributes
// cannot be read (missing) and files of other types go to `refused` by
// file name. Empty when nothing was usable.
std::vector<std::u16string> ExpandDroppedPaths(std::vector<std::u16string> paths,
                                               std::vector<std::u16string>& refused);

// Keeps the entries of `batch` with a convertible extension; the file names
// of the others go to `refused`.
void KeepConvertible(std::vector<std::u16string>& batch, std::vector<std::u16string>& refused);

// The status line for inputs refused when added: "已忽略 %d 个不支持的文件："
// and the first three names, "、" between them, "等" after them when there
// were more. Empty for none.
std::u16string RefusedInputsText(const std::vector<std::u16string>& refused);

// The rows of `list` in `rows` (ascending, without repeats, each valid) moved
// as a block. Kinds other than Up, Down and Top act as Bottom.
void MoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows, MoveKind kind);

// The rows of `list` in `rows` (ascending, without repeats, each valid) moved
// as a block, in their order, to stand where row `before` stood (the list's
// size: the end); the rest keep theirs. Returns the block's first row after.
int MoveRowsBefore(std::vector<std::u16string>& list, const std::vector<int>& rows, int before);

// Drops the rows of `list` in `rows` (ascending, without repeats, each valid).
void RemoveRows(std::vector<std::u16string>& list, const std::vector<int>& rows);
