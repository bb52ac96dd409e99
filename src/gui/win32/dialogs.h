// The two system dialogs through which the user adds inputs: the open-file
// dialog (several files at once) and the folder browser. The system calls go
// through replaceable function pointers so that a test can answer a dialog
// without showing one.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

struct DialogFunctions {
  BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*);
  PIDLIST_ABSOLUTE(WINAPI* browseForFolder)(BROWSEINFOW*);
};

// The system's own dialogs unless a test replaced them.
extern DialogFunctions g_dialogFunctions;

// Shows the open-file dialog owned by `owner` with a name buffer of
// kOpenFilesBufferChars. False when it was cancelled or failed; otherwise
// `paths` holds the chosen files in dialog order.
bool ChooseFiles(HWND owner, std::vector<std::u16string>* paths);

// Shows the folder browser owned by `owner`. False when it was cancelled or
// the choice is not a file-system path.
bool ChooseFolder(HWND owner, std::u16string* folder);
