// A small modal box that shows a path as text the user can select and copy
// (a message box's text cannot be selected): a line of text, the path in a
// read-only edit box, OK.
#pragma once

#include <windows.h>

#include <string_view>

// The controls of the box, for a test that reads it.
inline constexpr int IDC_PATH_DIALOG_TEXT = 101;
inline constexpr int IDC_PATH_DIALOG_PATH = 102;

// Shows the box owned by `owner` and returns when it is dismissed. The path
// is selected when the box opens, so Ctrl+C copies it at once.
void ShowPathDialog(HWND owner, std::u16string_view text, std::u16string_view caption, std::u16string_view path);
