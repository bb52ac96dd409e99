#include "gui/win32/dialogs.h"

#include "app/window_layout.h"
#include "platform/win32/wide.h"

DialogFunctions g_dialogFunctions = {GetOpenFileNameW, SHBrowseForFolderW};

bool ChooseFolder(HWND owner, std::u16string* folder) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.pidlRoot = nullptr;
  browse.lpszTitle = reinterpret_cast<const wchar_t*>(kChooseFolderTitle);
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE item = g_dialogFunctions.browseForFolder(&browse);
  if (!item) return false;
  wchar_t path[MAX_PATH] = {};
  const bool converted = SHGetPathFromIDListW(item, path) != FALSE;
  CoTaskMemFree(item);
  // An item outside the file system (a printer, the network root) has no
  // path; scanning "" would scan the current folder instead.
  if (!converted || path[0] == L'\0') return false;
  *folder = FromWide(path);
  return true;
}
