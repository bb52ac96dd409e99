// The Win32 main window: the class TolvexPdfToolsWnd, its procedure, the
// controls built from the shared layout table, the two drop targets, the
// worker thread and the start-up and shut-down steps around the message loop.
// The portable behaviour (input list, commands, busy state, job-done
// handling) lives in the MainWindowModel it holds; this object is the shell
// the model talks to. User-interface thread only, except that the worker
// thread posts its reports to the window's handle.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversion_sink.h"
#include "app/main_window_model.h"
#include "app/status_coalescer.h"
#include "app/window_shell.h"
#include "gui/win32/dialogs.h"

class TolvexDropTarget;

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                            BOOL* verificationChecked);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                LPCWSTR directory, INT showCommand);

// The parameters of explorer.exe that open the folder of `file` with it
// selected: /select,"file". Empty for an empty path or one holding a double
// quote (which no file name can), so nothing can be slipped in beside it.
std::wstring ExplorerSelectParameters(std::u16string_view file);

// comctl32's TaskDialogIndirect when the loaded comctl32 has one (version 6),
// else a box of OK only through MessageBoxW, answering IDOK.
HRESULT WINAPI TaskDialogOrMessageBox(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                      BOOL* verificationChecked);

// The system calls through which the window shows message boxes and dialogs
// and starts its worker; the program uses the system's own, a test answers
// them itself.
struct WindowSystemCalls {
  int(WINAPI* messageBox)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) = MessageBoxW;
  GetOpenFileNameFunction getOpenFileName = GetOpenFileNameW;
  BrowseForFolderFunction browseForFolder = SHBrowseForFolderW;
  HANDLE(WINAPI* createThread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                               LPDWORD) = CreateThread;
  TaskDialogFunction taskDialog = TaskDialogOrMessageBox;
  ShellExecuteFunction shellExecute = ShellExecuteW;
  // How often a batch's status and progress are shown at most; zero shows
  // every report (for a test that follows each file).
  std::chrono::milliseconds statusInterval = kStatusInterval;
  // The key under HKEY_CURRENT_USER that holds the user's settings.
  const wchar_t* settingsKey = L"Software\\Tolvex\\PDF Tools";
};

class MainWindow final : public WindowShell {
 public:
  explicit MainWindow(WindowSystemCalls calls = {});
  // Destroys the window if it still exists, waits for a worker still
  // running and deletes the GDI objects.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The whole program after the DPI and OLE set-up: font, class, window,
  // elevation warning, `paths` listed as a drop of them, message loop,
  // clean-up. Returns the exit code.
  int Run(HINSTANCE instance, int showCommand, const std::vector<std::u16string>& paths = {});

  // Creates the fixed-size main window (780 x 580 client area) of the
  // registered class, with the UI font (made now when there is none yet);
  // null on failure.
  HWND Create(HINSTANCE instance);

  // A child push button with the program's font. Null when it cannot be made.
  HWND CreateButton(int id, LPCWSTR text, int x, int y, int width, int height);
  // Revokes and releases both drop targets; safe to call again.
  void RevokeDropTargets();

  // What the procedure of TolvexPdfToolsWnd does with a message for this window.
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  MainWindowModel& Model() { return model_; }
  HWND Handle() const { return window_; }  // kept after the window is destroyed
  HWND ListBox() const { return listBox_; }
  HWND StatusLine() const { return statusLine_; }
  HWND ProgressBar() const { return progress_; }
  HFONT Font() const { return uiFont_; }
  HBRUSH ListBrush() const { return listBrush_; }
  HBRUSH HighlightBrush() const { return highlightBrush_; }
  HANDLE WorkerThread() const { return workerThread_; }
  TolvexDropTarget* WindowDropTarget() const { return windowDropTarget_; }
  TolvexDropTarget* ListDropTarget() const { return listDropTarget_; }

  // WindowShell.
  void SetListRows(const std::vector<std::u16string>& rows) override;
  int ListRowCount() const override;
  std::vector<int> SelectedRows() const override;
  void SetRowSelected(int row, bool selected) override;
  void RepaintList() override;
  void SetStatusText(std::u16string_view text) override;
  void SetSupportNoteText(std::u16string_view text) override;
  void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override;
  bool AskYesNo(std::u16string_view text, std::u16string_view caption) override;
  // A task dialog with OK, IDC_RESULT_OPEN_FOLDER and, when offered,
  // IDC_RESULT_OPEN_PDF (calls.taskDialog).
  ResultChoice ShowResultMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon,
                                 bool offerPdf) override;
  // The folder, or `explorer /select,"file"` for a merged file, through
  // calls.shellExecute with the full path of explorer.exe: no shell command
  // line is ever built. False when calls.shellExecute says it failed.
  bool OpenOutputFolder(const OutputPlace& place) override;
  // The file's "open" verb through calls.shellExecute: its default viewer.
  bool OpenFile(const std::u16string& path) override;
  // ShowPathDialog (gui/win32/path_dialog.h).
  void ShowPathMessage(std::u16string_view text, std::u16string_view caption, std::u16string_view path) override;
  void CloseWindow() override;
  void EnableConvertButton(bool enabled) override;
  void SetConvertButtonText(std::u16string_view text) override;
  // PBM_SETRANGE32 / PBM_SETPOS, or PBS_MARQUEE while merging.
  void ShowProgress(const BatchProgress& progress) override;
  void HideProgress() override;
  bool IsMergeChecked() const override;
  bool IsEncryptOutputChecked() const override;
  bool AskOutputPassword(SecretText* password) override;
  void ShowPasswordDialog(const PasswordRequest& request) override;
  void ClosePasswordDialog() override;
  // The question shown (password_dialogs.h), or null.
  HWND PasswordDialog() const { return passwordDialog_; }
  std::u16string MergeNameText() const override;
  bool ChooseFiles(std::vector<std::u16string>* paths) override;
  bool ChooseFolder(std::u16string* folder) override;
  // A modal dialog built in memory (ShowImageOptionsDialog).
  bool ChooseImageOptions(ImageOptions& options, SheetOptions& sheets) override;
  // REG_SZ values of calls.settingsKey; a value of any other type reads as none.
  std::u16string ReadSetting(std::u16string_view name) override;
  void WriteSetting(std::u16string_view name, std::u16string_view value) override;
  // Starts the worker with `calls.createThread`; the job waits in the window
  // until the thread takes it.
  bool StartWorker(std::unique_ptr<ConversionJob> job) override;
  // Waits for the thread, which has only to return, then closes its handle.
  void FinishWorker() override;

 private:
  // WM_CREATE: the brushes, every control of the layout with the UI font, and
  // the drop targets on the window and on the list box. When neither target
  // registers, the status line says so. Never fails the creation.
  void Build(HWND window);
  HWND CreateControl(const ControlLayout& control);
  // Puts the elevation warning on the status line when the process token
  // says the process runs elevated; a failed query changes nothing.
  void WarnWhenElevated();
  void DeleteGdiObjects();
  static DWORD WINAPI WorkerThreadMain(void* window);
  static void OnPasswordDialogDone(void* window, PasswordAnswer answer);

  WindowSystemCalls calls_;
  MainWindowModel model_{*this};
  HWND window_ = nullptr;
  HWND listBox_ = nullptr;
  HWND statusLine_ = nullptr;
  HWND progress_ = nullptr;
  HFONT uiFont_ = nullptr;
  HBRUSH listBrush_ = nullptr;
  HBRUSH highlightBrush_ = nullptr;
  TolvexDropTarget* windowDropTarget_ = nullptr;
  TolvexDropTarget* listDropTarget_ = nullptr;
  // Each report becomes a heap object posted to the window (WM_APP_STATUS,
  // WM_APP_PROGRESS, WM_APP_OUTPUT_PLACE, WM_APP_JOB_DONE), which the
  // procedure frees; a failed post frees it at once.
  ConversionSink sink_;
  std::unique_ptr<ConversionJob> pendingJob_;  // until the worker thread takes it
  HANDLE workerThread_ = nullptr;
  HWND passwordDialog_ = nullptr;
};

// The procedure of TolvexPdfToolsWnd: WM_NCCREATE's creation parameter is the
// MainWindow, which handles every message from WM_CREATE on.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The UI font: the first face of the layout that the system gives, else the
// stock GUI font (never null).
HFONT CreateUiFont();

// Registers TolvexPdfToolsWnd; false on failure.
bool RegisterMainWindowClass(HINSTANCE instance);

// The program's window with the system's own calls: MainWindow::Run.
int RunMainWindow(HINSTANCE instance, int showCommand, const std::vector<std::u16string>& paths = {});
