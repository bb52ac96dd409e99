// The two system dialogs through which the user adds inputs: the open-file
// dialog (several files at once) and the folder browser. The system calls go
// through replaceable function pointers so that a test can answer a dialog
// without showing one.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstddef>
#include <string>
#include <vector>

struct DialogFunctions {
  BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*);
  PIDLIST_ABSOLUTE(WINAPI* browseForFolder)(BROWSEINFOW*);
};

// The system's own dialogs unless a test replaced them.
extern DialogFunctions g_dialogFunctions;

// Wide characters of the open-file name buffer (folder plus all names of one
// multiple selection with their terminators).
inline constexpr std::size_t kOpenFileBufferChars = 65536;

// Reads the result buffer of a multiple-selection open-file dialog. With
// `fileOffset` 0 or no terminator just before it, the buffer holds one full
// path. Otherwise it holds the folder, then zero-terminated names up to an
// empty one; each name is joined to the folder. Nothing is read past `size`.
std::vector<std::u16string> ParseOpenFileSelection(const wchar_t* buffer, std::size_t size, std::size_t fileOffset);

// Shows the open-file dialog owned by `owner`. False when it was cancelled or
// failed; otherwise `paths` holds the chosen files in dialog order.
bool ChooseFiles(HWND owner, std::vector<std::u16string>* paths);

// Shows the folder browser owned by `owner`. False when it was cancelled or
// the choice is not a file-system path.
bool ChooseFolder(HWND owner, std::u16string* folder);
