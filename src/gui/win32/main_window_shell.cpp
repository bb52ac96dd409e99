#include "gui/win32/main_window.h"

#include <utility>

#include "app/conversion_job.h"
#include "app/window_layout.h"
#include "gui/win32/password_dialogs.h"
#include "gui/win32/window_identifiers.h"
#include "platform/win32/wide.h"

namespace {

UINT IconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Error: return MB_ICONERROR;
  }
  return MB_ICONINFORMATION;
}

}  // namespace

void MainWindow::SetListRows(const std::vector<std::u16string>& rows) {
  listedPaths_ = rows;
  if (!listBox_) return;
  SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);  // the model selects anew
  ShowListedPaths();
}

int MainWindow::ListRowCount() const {
  if (!listBox_) return 0;
  return static_cast<int>(SendMessageW(listBox_, LB_GETCOUNT, 0, 0));
}

std::vector<int> MainWindow::SelectedRows() const {
  if (!listBox_) return {};
  const LRESULT count = SendMessageW(listBox_, LB_GETSELCOUNT, 0, 0);
  // LB_ERR is -1, so this covers a failed query as well as an empty selection.
  if (count <= 0) return {};
  std::vector<int> rows(static_cast<std::size_t>(count));
  const LRESULT got =
      SendMessageW(listBox_, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  // Trims to the number of indices really copied; -1 gives an empty result, not a huge size.
  rows.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return rows;
}

void MainWindow::SetRowSelected(int row, bool selected) {
  if (listBox_) SendMessageW(listBox_, LB_SETSEL, selected ? TRUE : FALSE, row);
}

void MainWindow::RepaintList() {
  if (listBox_) InvalidateRect(listBox_, nullptr, TRUE);
}

void MainWindow::SetStatusText(std::u16string_view text) {
  // A view need not end in a zero, so the text is copied into a string that lives until the call
  // returns.
  if (statusLine_) SetWindowTextW(statusLine_, WidePtr(std::u16string(text)));
}

void MainWindow::SetSupportNoteText(std::u16string_view text) {
  if (HWND note = GetDlgItem(window_, IDC_SUPPORT_NOTE)) SetWindowTextW(note, WidePtr(std::u16string(text)));
}

bool MainWindow::ChooseImageOptions(ImageOptions& options, SheetOptions& sheets) {
  const FocusKeeper focus;
  return ShowImageOptionsDialog(window_, options, sheets);
}

std::u16string MainWindow::ReadSetting(std::u16string_view name) {
  wchar_t buffer[64] = {};
  DWORD bytes = sizeof buffer;
  // Every value of ours is a short text; a longer one, or one of another type, is none of ours.
  if (RegGetValueW(HKEY_CURRENT_USER, calls_.settingsKey, WidePtr(std::u16string(name)), RRF_RT_REG_SZ, nullptr,
                   buffer, &bytes) != ERROR_SUCCESS)
    return {};
  return FromWide(buffer);
}

void MainWindow::WriteSetting(std::u16string_view name, std::u16string_view value) {
  const std::u16string text(value);
  RegSetKeyValueW(HKEY_CURRENT_USER, calls_.settingsKey, WidePtr(std::u16string(name)), REG_SZ, WidePtr(text),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void MainWindow::ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) {
  const FocusKeeper focus;
  calls_.messageBox(window_, WidePtr(std::u16string(text)), WidePtr(std::u16string(caption)), MB_OK | IconFlag(icon));
}

void MainWindow::EnableConvertButton(bool enabled) {
  if (HWND button = GetDlgItem(window_, IDC_CONVERT)) EnableWindow(button, enabled ? TRUE : FALSE);
}

bool MainWindow::IsMergeChecked() const { return IsDlgButtonChecked(window_, IDC_MERGE) == BST_CHECKED; }

bool MainWindow::IsEncryptOutputChecked() const {
  return IsDlgButtonChecked(window_, IDC_ENCRYPT_OUTPUT) == BST_CHECKED;
}

bool MainWindow::AskOutputPassword(SecretText* password) {
  const FocusKeeper focus;
  return AskOutputPasswordDialog(window_, password);
}

void MainWindow::ShowPasswordDialog(const PasswordRequest& request) {
  ClosePasswordDialog();
  passwordDialog_ = CreatePasswordQuestion(window_, request, &MainWindow::OnPasswordDialogDone, this);
  // A question that cannot be shown is answered as skipped.
  if (!passwordDialog_) model_.OnPasswordAnswer({});
}

void MainWindow::ClosePasswordDialog() { DestroyPasswordQuestion(std::exchange(passwordDialog_, nullptr)); }

void MainWindow::OnPasswordDialogDone(void* window, PasswordAnswer answer) {
  auto* self = static_cast<MainWindow*>(window);
  self->passwordDialog_ = nullptr;
  self->model_.OnPasswordAnswer(std::move(answer));
}

std::u16string MainWindow::MergeNameText() const {
  // The box's text in a zero-filled buffer of 512: at most 511 characters.
  wchar_t buffer[kMergeNameMax + 1] = {};
  GetDlgItemTextW(window_, IDC_MERGE_NAME, buffer, static_cast<int>(kMergeNameMax + 1));
  return FromWide(buffer);
}

bool MainWindow::ChooseFiles(std::vector<std::u16string>* paths) {
  const FocusKeeper focus;
  return ::ChooseFiles(window_, calls_.getOpenFileName, paths);
}

bool MainWindow::ChooseFolder(std::u16string* folder) {
  const FocusKeeper focus;
  return ::ChooseFolder(window_, calls_.pickFolder, folder);
}
