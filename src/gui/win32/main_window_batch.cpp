// The parts of the Win32 shell that follow and end a batch: the progress
// bar, the convert button as the cancel button, the question before closing,
// the result box with "打开输出文件夹" and "打开PDF", and opening the folder or the file.
#include "gui/win32/main_window.h"

#include "app/window_layout.h"
#include "gui/win32/path_dialog.h"
#include "gui/win32/window_identifiers.h"
#include "platform/win32/wide.h"

namespace {

// The full path of the system's explorer.exe, so that no search of the
// current folder or PATH can hand us another program. Empty on failure.
std::wstring ExplorerPath() {
  wchar_t folder[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring path(folder, n);
  if (path.back() != L'\\') path.push_back(L'\\');
  return path + L"explorer.exe";
}

}  // namespace

std::wstring ExplorerSelectParameters(std::u16string_view file) {
  // A double quote cannot be part of a Windows file name; one here could end
  // the quoted argument and add another.
  if (file.empty() || file.find(u'"') != std::u16string_view::npos) return {};
  return L"/select,\"" + ToWstring(file) + L"\"";
}

HRESULT WINAPI TaskDialogOrMessageBox(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                      BOOL* verificationChecked) {
  // Only comctl32 version 6 has task dialogs; without a manifest asking for
  // it the system loads version 5, so it is looked up, never imported.
  if (HMODULE comctl = GetModuleHandleW(L"comctl32.dll")) {
    if (auto taskDialog = reinterpret_cast<TaskDialogFunction>(
            reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect"))))
      return taskDialog(config, button, radioButton, verificationChecked);
  }
  MessageBoxW(config->hwndParent, config->pszContent, config->pszWindowTitle, MB_OK | MB_ICONINFORMATION);
  if (button) *button = IDOK;
  return S_OK;
}

bool MainWindow::AskYesNo(std::u16string_view text, std::u16string_view caption) {
  const FocusKeeper focus;
  return calls_.messageBox(window_, WidePtr(std::u16string(text)), WidePtr(std::u16string(caption)),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

ResultChoice MainWindow::ShowResultMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon,
                                           bool offerPdf) {
  const FocusKeeper focus;
  const std::u16string content(text), title(caption);
  const TASKDIALOG_BUTTON buttons[] = {
      {IDC_RESULT_OPEN_FOLDER, reinterpret_cast<const wchar_t*>(kTextOpenOutputFolder)},
      {IDC_RESULT_OPEN_PDF, reinterpret_cast<const wchar_t*>(kTextOpenPdf)}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = window_;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = WidePtr(title);
  config.pszMainIcon = icon == MessageIcon::Warning ? TD_WARNING_ICON : TD_INFORMATION_ICON;
  config.pszContent = WidePtr(content);
  config.cButtons = offerPdf ? 2 : 1;
  config.pButtons = buttons;
  config.nDefaultButton = IDOK;
  int chosen = IDOK;
  if (FAILED(calls_.taskDialog(&config, &chosen, nullptr, nullptr))) {
    ShowMessage(text, caption, icon);
    return ResultChoice::Ok;
  }
  if (chosen == IDC_RESULT_OPEN_FOLDER) return ResultChoice::OpenFolder;
  if (offerPdf && chosen == IDC_RESULT_OPEN_PDF) return ResultChoice::OpenPdf;
  return ResultChoice::Ok;
}

namespace {

// ShellExecuteW's result: above 32 when the program was started.
bool Started(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

bool MainWindow::OpenOutputFolder(const OutputPlace& place) {
  const std::wstring select = ExplorerSelectParameters(place.selectedFile);
  const std::wstring explorer = ExplorerPath();
  if (!select.empty() && !explorer.empty())
    return Started(calls_.shellExecute(window_, L"open", explorer.c_str(), select.c_str(), nullptr, SW_SHOWNORMAL));
  // The folder itself, opened by whatever the system opens folders with.
  return !place.folder.empty() &&
         Started(calls_.shellExecute(window_, L"open", WidePtr(place.folder), nullptr, nullptr, SW_SHOWNORMAL));
}

bool MainWindow::OpenFile(const std::u16string& path) {
  return !path.empty() && Started(calls_.shellExecute(window_, L"open", WidePtr(path), nullptr, nullptr, SW_SHOWNORMAL));
}

void MainWindow::ShowPathMessage(std::u16string_view text, std::u16string_view caption, std::u16string_view path) {
  const FocusKeeper focus;
  ShowPathDialog(window_, text, caption, path);
}

void MainWindow::CloseWindow() {
  if (!window_ || !IsWindow(window_)) return;
  RevokeDropTargets();
  DestroyWindow(window_);
}

void MainWindow::SetConvertButtonText(std::u16string_view text) {
  SetDlgItemTextW(window_, IDC_CONVERT, WidePtr(std::u16string(text)));
}

void MainWindow::ShowProgress(const BatchProgress& progress) {
  if (!progress_) return;
  const LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
  if (progress.merging) {
    if (!(style & PBS_MARQUEE)) SetWindowLongPtrW(progress_, GWL_STYLE, style | PBS_MARQUEE);
    SendMessageW(progress_, PBM_SETMARQUEE, TRUE, kMarqueeIntervalMs);
  } else {
    if (style & PBS_MARQUEE) {
      SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
      SetWindowLongPtrW(progress_, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    }
    SendMessageW(progress_, PBM_SETRANGE32, 0, progress.total);
    SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(progress.done), 0);
  }
  ShowWindow(progress_, SW_SHOWNA);
}

void MainWindow::HideProgress() {
  if (!progress_) return;
  ShowWindow(progress_, SW_HIDE);
  const LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
  if (style & PBS_MARQUEE) {
    SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(progress_, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
  }
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
}
