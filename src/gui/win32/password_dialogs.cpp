#include "gui/win32/password_dialogs.h"

#include <string>
#include <vector>

#include "app/window_layout.h"
#include "base/format.h"
#include "platform/win32/wide.h"

namespace {

// Predefined window-class atoms of dialog items.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kFontPoints = 9;

// An in-memory dialog template (DLGTEMPLATE, then its items), in dialog units.
class DialogTemplate {
 public:
  DialogTemplate(std::u16string_view title, short width, short height) {
    const DWORD style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    PutDword(style);
    PutDword(0);
    countAt_ = words_.size();
    words_.push_back(0);  // item count
    PutShorts({0, 0, width, height});
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    PutText(title);
    words_.push_back(kFontPoints);
    PutText(kFontFaces[0]);
  }

  void Add(WORD atom, int id, DWORD style, short x, short y, short width, short height, std::u16string_view text) {
    if (words_.size() % 2 != 0) words_.push_back(0);  // items start on a DWORD
    PutDword(WS_CHILD | WS_VISIBLE | style);
    PutDword(0);
    PutShorts({x, y, width, height});
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(atom);
    PutText(text);
    words_.push_back(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void PutDword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void PutShorts(std::initializer_list<short> values) {
    for (short v : values) words_.push_back(static_cast<WORD>(v));
  }
  void PutText(std::u16string_view text) {
    for (char16_t c : text) words_.push_back(c);
    words_.push_back(0);
  }

  std::vector<WORD> words_;
  std::size_t countAt_ = 0;
};

// The text of control `id`, and the control emptied.
SecretText TakeText(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  const int length = field ? GetWindowTextLengthW(field) : 0;
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  if (length > 0) GetWindowTextW(field, text.data(), length + 1);
  std::u16string typed = FromWide(text.c_str());
  SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
  if (field) SetWindowTextW(field, L"");
  return SecretText(std::move(typed));
}

struct Question {
  PasswordDialogDone done;
  void* context;
};

// The pointer WM_INITDIALOG brought, kept with the dialog.
template <typename T>
T* DialogData(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* question = DialogData<Question>(dialog, message, lParam);
  if (message == WM_NCDESTROY) {
    delete question;
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    return FALSE;
  }
  if (message != WM_COMMAND) return message == WM_INITDIALOG;
  const int id = LOWORD(wParam);
  if (id != IDOK && id != IDCANCEL) return FALSE;
  PasswordAnswer answer;
  answer.given = id == IDOK;
  SecretText typed = TakeText(dialog, IDC_PASSWORD_FIELD);
  if (answer.given) answer.password = std::move(typed);
  answer.forOtherFiles = IsDlgButtonChecked(dialog, IDC_PASSWORD_FOR_OTHERS) == BST_CHECKED;
  const Question call = question ? *question : Question{nullptr, nullptr};
  DestroyWindow(dialog);
  if (call.done) call.done(call.context, std::move(answer));
  return TRUE;
}

INT_PTR CALLBACK OutputPasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* password = DialogData<SecretText>(dialog, message, lParam);
  if (message != WM_COMMAND) return message == WM_INITDIALOG;
  const int id = LOWORD(wParam);
  if (id != IDOK && id != IDCANCEL) return FALSE;
  SecretText first = TakeText(dialog, IDC_OUTPUT_PASSWORD);
  SecretText second = TakeText(dialog, IDC_OUTPUT_PASSWORD_AGAIN);
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  const char16_t* note = nullptr;
  if (first.empty()) {
    note = kTextPasswordEmpty;
  } else if (first.view() != second.view()) {
    note = kTextPasswordsDiffer;
  }
  if (note) {
    // Both typed again: neither is kept on the screen.
    SetDlgItemTextW(dialog, IDC_OUTPUT_PASSWORD_NOTE, reinterpret_cast<const wchar_t*>(note));
    SetFocus(GetDlgItem(dialog, IDC_OUTPUT_PASSWORD));
    return TRUE;
  }
  *password = std::move(first);
  EndDialog(dialog, IDOK);
  return TRUE;
}

constexpr DWORD kPasswordEdit = WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;

}  // namespace

HWND CreatePasswordQuestion(HWND owner, const PasswordRequest& request, PasswordDialogDone done, void* context) {
  DialogTemplate form(kPasswordDialogTitle, 220, 100);
  form.Add(kStaticAtom, IDC_PASSWORD_PROMPT, SS_LEFT | SS_NOPREFIX, 7, 7, 206, 20,
           FormatText(kPasswordPromptFormat, request.fileName));
  if (request.wrongBefore) form.Add(kStaticAtom, IDC_PASSWORD_WRONG, SS_LEFT, 7, 28, 206, 10, kTextWrongPassword);
  form.Add(kEditAtom, IDC_PASSWORD_FIELD, kPasswordEdit, 7, 40, 206, 14, u"");
  form.Add(kButtonAtom, IDC_PASSWORD_FOR_OTHERS, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 58, 206, 12, kTextUseForOtherFiles);
  form.Add(kButtonAtom, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 108, 78, 50, 14, kTextOk);
  form.Add(kButtonAtom, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 78, 50, 14, kTextSkip);
  auto* question = new Question{done, context};
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), form.get(), owner, QuestionProc,
                                           reinterpret_cast<LPARAM>(question));
  if (!dialog) {
    delete question;
    return nullptr;
  }
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, IDC_PASSWORD_FIELD));
  return dialog;
}

void DestroyPasswordQuestion(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return;
  if (auto* question = reinterpret_cast<Question*>(GetWindowLongPtrW(dialog, DWLP_USER))) question->done = nullptr;
  TakeText(dialog, IDC_PASSWORD_FIELD);
  DestroyWindow(dialog);
}

bool AskOutputPasswordDialog(HWND owner, SecretText* password) {
  DialogTemplate form(kOutputPasswordTitle, 220, 92);
  form.Add(kStaticAtom, -1, SS_LEFT, 7, 9, 82, 10, kTextOutputPassword);
  form.Add(kEditAtom, IDC_OUTPUT_PASSWORD, kPasswordEdit, 90, 7, 123, 14, u"");
  form.Add(kStaticAtom, -1, SS_LEFT, 7, 27, 82, 10, kTextOutputPasswordAgain);
  form.Add(kEditAtom, IDC_OUTPUT_PASSWORD_AGAIN, kPasswordEdit, 90, 25, 123, 14, u"");
  form.Add(kStaticAtom, IDC_OUTPUT_PASSWORD_NOTE, SS_LEFT, 7, 45, 206, 10, u"");
  form.Add(kButtonAtom, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 108, 70, 50, 14, kTextOk);
  form.Add(kButtonAtom, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 70, 50, 14, kTextCancel);
  SecretText typed;
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.get(), owner, OutputPasswordProc,
                                                 reinterpret_cast<LPARAM>(&typed));
  if (result != IDOK || typed.empty()) return false;
  *password = std::move(typed);
  return true;
}
