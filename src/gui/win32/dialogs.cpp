/*
 * Fills in the system's open-file and folder dialogs, runs them through the function passed in,
 * and converts the wide-character answer to UTF-16 paths. Both choosers write the caller's output
 * only on success, so a cancelled dialog leaves it as it was.
 */
#include "gui/win32/dialogs.h"

#include <string_view>

#include "app/window_layout.h"
#include "gui/win32/open_file_names.h"
#include "platform/win32/wide.h"

namespace {

// The filter pairs of the layout as the dialog wants them: description and
// patterns, each zero-terminated, the list ending in an empty string.
std::wstring FilterList() {
  std::wstring list;
  for (const FileFilter& filter : kOpenFilesFilters) {
    list += ToWstring(filter.description);
    list += L'\0';
    list += ToWstring(filter.patterns);
    list += L'\0';
  }
  // Second zero in a row, which ends the list: a pair "A" and "*.a" becomes A\0*.a\0\0.
  list += L'\0';
  return list;
}

}  // namespace

bool ChooseFiles(HWND owner, GetOpenFileNameFunction getOpenFileName, std::vector<std::u16string>* paths) {
  // Zero-filled, because the dialog reads a first character other than zero as a file name to
  // start with.
  std::wstring buffer(kOpenFilesBufferChars, L'\0');
  const std::wstring filter = FilterList();
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(kOpenFilesBufferChars);
  dialog.lpstrTitle = reinterpret_cast<const wchar_t*>(kOpenFilesTitle);
  dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  // With several files the buffer holds the folder and the names separated by zeros, so the whole
  // buffer is parsed, not just its first string. For C:\a with x.pdf and y.pdf nFileOffset is 5,
  // just past the zero that ends the folder.
  if (!getOpenFileName(&dialog)) return false;
  *paths = ParseOpenFileNames(FromWide(buffer.data(), buffer.size()), dialog.nFileOffset);
  return true;
}

HRESULT PickFolderWithItemDialog(HWND owner, const wchar_t* title, IShellItem** chosen) {
  IFileOpenDialog* dialog = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
  if (FAILED(hr)) return hr;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the options read above, so that the dialog's defaults stay set.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title);
  hr = dialog->Show(owner);
  // Cancelling makes Show return a failure, so `chosen` is then not written.
  if (SUCCEEDED(hr)) hr = dialog->GetResult(chosen);
  dialog->Release();
  return hr;
}

bool ChooseFolder(HWND owner, PickFolderFunction pickFolder, std::u16string* folder) {
  IShellItem* item = nullptr;
  if (FAILED(pickFolder(owner, reinterpret_cast<const wchar_t*>(kChooseFolderTitle), &item)) || !item) return false;
  wchar_t* path = nullptr;
  const HRESULT named = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  // The name is a separate allocation and outlives the item.
  item->Release();
  // An item outside the file system (a printer, the network root) has no
  // path; scanning "" would scan the current folder instead.
  const bool ok = SUCCEEDED(named) && path && path[0] != L'\0';
  if (ok) *folder = FromWide(path);
  CoTaskMemFree(path);
  return ok;
}
