// The two system dialogs through which the user adds inputs: the open-file
// dialog (several files at once) and the folder browser. The system calls
// come in as arguments, so that a test can answer a dialog without showing
// one.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "convert/image_options.h"
#include "pdf/merge/sheet_writer.h"

using GetOpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
// The folder dialog: the chosen folder as a shell item (the caller releases
// it), or a failed HRESULT when cancelled or not shown.
using PickFolderFunction = HRESULT (*)(HWND owner, const wchar_t* title, IShellItem** chosen);

// The shell's item dialog (IFileOpenDialog) picking a folder; its answer has
// no limit on the path's length.
HRESULT PickFolderWithItemDialog(HWND owner, const wchar_t* title, IShellItem** chosen);

// Shows the open-file dialog owned by `owner` through `getOpenFileName` with
// a name buffer of kOpenFilesBufferChars. False when it was cancelled or
// failed; otherwise `paths` holds the chosen files in dialog order.
bool ChooseFiles(HWND owner, GetOpenFileNameFunction getOpenFileName, std::vector<std::u16string>* paths);

// Shows the folder dialog owned by `owner` through `pickFolder`. False when
// it was cancelled or the choice is not a file-system path.
bool ChooseFolder(HWND owner, PickFolderFunction pickFolder, std::u16string* folder);

// The image options dialog owned by `owner`, opened on `options` and
// `sheets`: a label and a drop-down list for each choice (IDC_OPTION_*, the
// merged file's sheet layout last), the 裁剪线 check box, 确定 and 取消.
// True with the choices made when confirmed; false, both untouched, when
// cancelled or the dialog could not be shown.
bool ShowImageOptionsDialog(HWND owner, ImageOptions& options, SheetOptions& sheets);
