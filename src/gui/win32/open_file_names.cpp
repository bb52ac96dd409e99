/*
 * Splits the dialog's zero-separated result into full paths.
 */
#include "gui/win32/open_file_names.h"

#include "base/path.h"

std::vector<std::u16string> ParseOpenFileNames(std::u16string_view buffer, std::size_t fileOffset) {
  auto stringAt = [buffer](std::size_t pos) {
    std::size_t end = buffer.find(u'\0', pos);
    if (end == std::u16string_view::npos) end = buffer.size();
    return buffer.substr(pos, end - pos);
  };
  std::vector<std::u16string> out;
  if (buffer.empty()) return out;
  std::u16string_view first = stringAt(0);
  // An offset past the end counts as single, which keeps the index in range. For C:\a, zero, x,
  // zero, y and offset 5, the zero at index 4 gives x and y under C:\a.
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
