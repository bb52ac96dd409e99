// The result buffer of the multiple-selection open-file dialog.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The size of the dialog's name buffer, in characters.
inline constexpr std::size_t kOpenFilesBufferChars = 65536;

// With `fileOffset` 0, or no zero just before it, the first zero-terminated
// string is the one path; otherwise that string is the folder and each
// following non-empty string, up to an empty one, a name inside it.
std::vector<std::u16string> ParseOpenFileNames(std::u16string_view buffer, std::size_t fileOffset);
