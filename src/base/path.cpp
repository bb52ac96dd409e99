/*
 * Splits and builds paths purely as text, cutting at the last separator and the last dot.
 * PathMakeUnique tries the numbered names in order against the existence test it is given.
 */
#include "base/path.h"

#include "base/format.h"
#include "base/text.h"

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

std::size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

}  // namespace

std::u16string PathFileName(std::u16string_view path) {
  std::size_t s = LastSeparator(path);
  return std::u16string(s == kNone ? path : path.substr(s + 1));
}

std::u16string PathStem(std::u16string_view path) {
  std::u16string name = PathFileName(path);
  std::size_t d = name.rfind(u'.');
  if (d == kNone || d == 0) return name;
  name.resize(d);
  return name;
}

std::u16string PathExtensionLower(std::u16string_view path) {
  std::size_t s = LastSeparator(path);
  std::size_t d = path.rfind(u'.');
  if (d == kNone || (s != kNone && d < s) || d + 1 == path.size()) return {};
  return ToLowerAscii(path.substr(d));
}

std::u16string PathDirectory(std::u16string_view path) {
  std::size_t s = LastSeparator(path);
  // The braces make a two-character string; parentheses would select the constructor that takes a
  // count and a character.
  if (s == kNone) return std::u16string{u'.', kPathSeparator};
  return std::u16string(path.substr(0, s + 1));
}

std::u16string PathJoin(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  if (!folder.empty() && !IsPathSeparator(folder.back())) out.push_back(kPathSeparator);
  out.append(name);
  return out;
}

std::u16string PathNumberedName(std::u16string_view path, int n) {
  if (n <= 1) return std::u16string(path);
  // "d/a.JPG" with n = 2 gives "d/a(2).jpg".
  return PathJoin(PathDirectory(path), FormatText(u"%s(%d)%s", PathStem(path), n, PathExtensionLower(path)));
}

std::u16string PathMakeUnique(std::u16string_view path, const PathExistsTest& exists) {
  std::u16string original(path);
  if (!exists(original)) return original;
  for (int n = 2; n <= kLastNumberedName; ++n) {
    std::u16string candidate = PathNumberedName(path, n);
    if (!exists(candidate)) return candidate;
  }
  // A caller cannot tell this result from a free path, so a returned path is no proof that nothing
  // exists there.
  return original;
}
