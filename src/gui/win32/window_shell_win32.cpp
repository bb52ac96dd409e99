/*
 * Implements the portable WindowShell interface on the real window, using the handles that
 * BuildMainWindow stores in globals. InstallWin32WindowShell publishes the one instance through
 * g_windowShell; WM_CREATE does this before the controls are built, so list and status calls must
 * cope with null handles. Worker calls are passed on to the functions that keep the thread in
 * g_workerThread.
 */
#include "gui/win32/window_shell_win32.h"

#include "app/conversion_job.h"
#include "app/window_layout.h"
#include "app/window_shell.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/main_window.h"
#include "platform/win32/wide.h"
#include "gui/win32/window_worker.h"

namespace {

UINT IconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Error: return MB_ICONERROR;
  }
  return MB_ICONINFORMATION;
}

class Win32WindowShell final : public WindowShell {
 public:
  void SetListRows(const std::vector<std::u16string>& rows) override {
    if (!g_listBox) return;
    // The reset also loses the selection, so a caller that wants rows to stay selected must set
    // them again with SetRowSelected.
    SendMessageW(g_listBox, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& row : rows)
      SendMessageW(g_listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidePtr(row)));
    SendMessageW(g_listBox, LB_SETHORIZONTALEXTENT, kListScrollExtent, 0);
  }

  int ListRowCount() const override {
    if (!g_listBox) return 0;
    return static_cast<int>(SendMessageW(g_listBox, LB_GETCOUNT, 0, 0));
  }

  std::vector<int> SelectedRows() const override {
    if (!g_listBox) return {};
    const LRESULT count = SendMessageW(g_listBox, LB_GETSELCOUNT, 0, 0);
    // A failed query returns LB_ERR, which is -1, and is treated like no selection.
    if (count <= 0) return {};
    std::vector<int> rows(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageW(g_listBox, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                     reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return rows;
  }

  void SetRowSelected(int row, bool selected) override {
    // LB_SETSEL works only on multiple-selection boxes, so the list needs its LBS_EXTENDEDSEL
    // style.
    if (g_listBox) SendMessageW(g_listBox, LB_SETSEL, selected ? TRUE : FALSE, row);
  }

  void RepaintList() override {
    if (g_listBox) InvalidateRect(g_listBox, nullptr, TRUE);
  }

  void SetStatusText(std::u16string_view text) override {
    if (g_statusLine) SetWindowTextW(g_statusLine, WidePtr(std::u16string(text)));
  }

  void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override {
    // MessageBoxW runs a message loop of its own, so posted worker messages may be handled before
    // this returns.
    g_messageBox(g_mainWnd, WidePtr(std::u16string(text)), WidePtr(std::u16string(caption)), MB_OK | IconFlag(icon));
  }

  void EnableConvertButton(bool enabled) override {
    if (HWND button = GetDlgItem(g_mainWnd, IDC_CONVERT)) EnableWindow(button, enabled ? TRUE : FALSE);
  }

  bool IsMergeChecked() const override { return IsDlgButtonChecked(g_mainWnd, IDC_MERGE) == BST_CHECKED; }

  std::u16string MergeNameText() const override {
    // The box's text in a zero-filled buffer of 512: at most 511 characters.
    wchar_t buffer[kMergeNameMax + 1] = {};
    GetDlgItemTextW(g_mainWnd, IDC_MERGE_NAME, buffer, static_cast<int>(kMergeNameMax + 1));
    return FromWide(buffer);
  }

  // Without the leading :: the name would find this member and not the free function that shows
  // the dialog.
  bool ChooseFiles(std::vector<std::u16string>* paths) override { return ::ChooseFiles(g_mainWnd, paths); }
  bool ChooseFolder(std::u16string* folder) override { return ::ChooseFolder(g_mainWnd, folder); }

  bool StartWorker(std::unique_ptr<ConversionJob> job) override { return StartWorkerThread(std::move(job)); }
  void FinishWorker() override { FinishWorkerThread(); }
};

}  // namespace

void InstallWin32WindowShell() {
  // Built on the first call and kept until the process ends, so the stored pointer stays valid and
  // later calls store the same address.
  static Win32WindowShell shell;
  g_windowShell = &shell;
}
