// Fills the running TolvexPdfTools.exe with files for a screenshot, the way
// a user does: it presses "添加文件", types the names into the open-file
// dialog's name box and confirms. Arguments: a marker file, then the file
// names (in the program's current folder). Once the list box shows them all
// it writes the marker and exits 0 (the exit code does not survive the Wine
// desktop launcher, the marker does).
#include <windows.h>

#include <string>

#include "owned_dialog.h"

namespace {

constexpr int kAddFilesId = 1002;
constexpr int kFileListId = 1001;
constexpr int kNameComboId = 1148;  // the explorer-style dialog's "file name" box
constexpr int kNameEditId = 1152;   // its older single-edit form

template <typename Find>
HWND WaitFor(Find find, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND found = find()) return found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(100);
  }
}


}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  std::wstring names;
  for (int i = 2; i < argc; ++i) names += L"\"" + std::wstring(argv[i]) + L"\" ";

  HWND main = WaitFor([] { return FindWindowW(L"TolvexPdfToolsWnd", nullptr); }, 60000);
  if (!main) return 3;
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(kAddFilesId, BN_CLICKED), 0);

  HWND dialog = WaitFor(
      [main] { return FindOwnedDialog(main); },
      60000);
  if (!dialog) return 4;
  Sleep(500);  // let the dialog finish filling its view
  HWND nameBox = GetDlgItem(dialog, kNameComboId);
  if (!nameBox) nameBox = GetDlgItem(dialog, kNameEditId);
  if (!nameBox) return 5;
  SendMessageW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names.c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

  HWND list = GetDlgItem(main, kFileListId);
  const LRESULT wanted = argc - 2;
  const bool filled =
      WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == wanted ? list : nullptr; }, 30000) != nullptr;
  if (!filled) return 6;
  HANDLE marker = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 7;
  CloseHandle(marker);
  return 0;
}
