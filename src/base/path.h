// Path and output-name helpers. Paths are UTF-16 text; both '\' and '/'
// separate everywhere. The separator the program inserts is the platform's own
// (kPathSeparator): '\' on Windows, '/' on Linux. None of them asks the file
// system anything: PathMakeUnique is handed its existence test.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The part after the last separator; the whole path when it has none; empty
// when the path ends in a separator.
std::u16string PathFileName(std::u16string_view path);

// PathFileName without its last extension; a name whose only dot is its first
// character (".profile") is kept whole.
std::u16string PathStem(std::u16string_view path);

// The last extension with its dot, ASCII-folded (".jpg"), or empty when the
// last dot is in a folder name or ends the path.
std::u16string PathExtensionLower(std::u16string_view path);

// The path up to and including its last separator, or "." + separator when
// it has none.
std::u16string PathDirectory(std::u16string_view path);

// Folder and name with exactly the separator the folder lacks; an empty folder
// gives the name unchanged.
std::u16string PathJoin(std::u16string_view folder, std::u16string_view name);

// Whether anything (a file, a folder, a link) exists under a path: the file
// system's answer (platform::PathExists) or a test's.
using PathExistsTest = std::function<bool(const std::u16string& path)>;

// The n-th output name for `path`: the path itself for n = 1, "stem(n).ext"
// in the same folder (extension folded) for n = 2..kLastNumberedName.
inline constexpr int kLastNumberedName = 999;
std::u16string PathNumberedName(std::u16string_view path, int n);

// The path itself when nothing exists under it; otherwise the first free
// numbered name (PathNumberedName); when all
// are taken, the path itself again.
std::u16string PathMakeUnique(std::u16string_view path, const PathExistsTest& exists);
