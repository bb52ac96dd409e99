#include "gui/win32/path_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wide.h"

namespace {

struct PathDialogTexts {
  std::u16string text, caption, path;
};

// The in-memory dialog template, built as the system reads it: WORDs,
// strings of UTF-16 ending in zero, each item on a DWORD boundary.
class DialogTemplate {
 public:
  void Word(std::uint16_t w) { words_.push_back(w); }
  void Dword(std::uint32_t d) {
    Word(static_cast<std::uint16_t>(d & 0xFFFF));
    Word(static_cast<std::uint16_t>(d >> 16));
  }
  void Text(std::u16string_view s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  void AlignDword() {
    if (words_.size() % 2) Word(0);
  }
  // One control of a predefined class (0x80 button, 0x81 edit, 0x82 static).
  void Item(std::uint32_t style, short x, short y, short cx, short cy, int id, std::uint16_t classAtom) {
    AlignDword();
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    for (short v : {x, y, cx, cy}) Word(static_cast<std::uint16_t>(v));
    Word(static_cast<std::uint16_t>(id));
    Word(0xFFFF);
    Word(classAtom);
    Text(u"");  // texts are set when the box opens
    Word(0);    // no creation data
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<std::uint16_t> words_;  // WORD-aligned from the vector's start
};

INT_PTR CALLBACK PathDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* texts = reinterpret_cast<const PathDialogTexts*>(lParam);
      SetWindowTextW(dialog, WidePtr(texts->caption));
      SetDlgItemTextW(dialog, IDC_PATH_DIALOG_TEXT, WidePtr(texts->text));
      SetDlgItemTextW(dialog, IDC_PATH_DIALOG_PATH, WidePtr(texts->path));
      HWND path = GetDlgItem(dialog, IDC_PATH_DIALOG_PATH);
      SetFocus(path);
      SendMessageW(path, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
    default: break;
  }
  return FALSE;
}

}  // namespace

void ShowPathDialog(HWND owner, std::u16string_view text, std::u16string_view caption, std::u16string_view path) {
  const PathDialogTexts texts{std::u16string(text), std::u16string(caption), std::u16string(path)};
  DialogTemplate t;
  t.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
  t.Dword(0);
  t.Word(3);  // controls
  for (short v : {0, 0, 280, 68}) t.Word(static_cast<std::uint16_t>(v));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(u"");
  t.Word(9);
  t.Text(u"MS Shell Dlg 2");
  t.Item(SS_LEFT, 7, 7, 266, 10, IDC_PATH_DIALOG_TEXT, 0x82);
  t.Item(ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, 7, 21, 266, 14, IDC_PATH_DIALOG_PATH, 0x81);
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 223, 45, 50, 14, IDOK, 0x80);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, PathDialogProc,
                          reinterpret_cast<LPARAM>(&texts));
}
