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
#include "app/window_geometry.h"
#include "app/window_shell.h"
#include "gui/win32/dialogs.h"

class TolvexDropTarget;

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                            BOOL* verificationChecked);
using WindowDpiFunction = UINT (*)(HWND window);
// GetDpiForWindow when user32 has it, else the screen's logical DPI.
UINT SystemWindowDpi(HWND window);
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
  PickFolderFunction pickFolder = PickFolderWithItemDialog;
  // The DPI the window is shown at: GetDpiForWindow where the system has it,
  // else the screen's; a test gives its own.
  WindowDpiFunction windowDpi = SystemWindowDpi;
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

  // Creates the resizable main window of the registered class at its start
  // size (the layout's client size at the window's DPI, fitted to the work
  // area of its screen), with the UI font for that DPI; null on failure.
  HWND Create(HINSTANCE instance);
  // Moves and sizes the window to the remembered placement when that lies
  // wholly on a screen present now and is not below the minimum; otherwise
  // leaves it. True when restored.
  bool RestorePlacement();

  // The DPI the controls and font are laid out for.
  int Dpi() const { return dpi_; }
  // Each control's needed width from its text in the current font (96-dpi units).
  const TextWidths& MeasuredWidths() const { return textWidths_; }
  // The smallest client area in pixels at the current DPI.
  SIZE MinimumClientPixels() const;
  // The paths of the list's rows, in order (the rows show them as
  // "name — folder").
  const std::vector<std::u16string>& ListedPaths() const { return listedPaths_; }

  // A key the window handles itself, given the window that has the focus:
  // Ctrl+O, Ctrl+Shift+O anywhere; Delete, Ctrl+A, Alt+Up and Alt+Down in the
  // list; Enter in the name box. True when the key was used.
  bool HandleShortcut(HWND focus, UINT message, WPARAM key, bool control, bool shift);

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
  HWND ListTip() const { return listTip_; }
  HWND StatusTip() const { return statusTip_; }
  // Where a drag inside the list would put the selection (a row index, the
  // row count for the end), or -1 while no row is dragged.
  int DropLine() const { return dragging_ ? dropBefore_ : -1; }
  // The row before which files dropped at a screen point land: -1 outside
  // the list or below its last row.
  int ListDropRowAt(POINTL screen) const;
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
  // The font made for `dpi`, given to every control, the texts measured
  // again and the controls laid out; the list's rows shortened anew.
  void ApplyDpi(int dpi);
  void MeasureTexts();
  // Every control moved to the layout of the current client size.
  void LayOutControls();
  // The list's rows as "name — folder", the folder shortened to the list's
  // width, the horizontal extent from the widest row; selection and scroll kept.
  void ShowListedPaths();
  // The window's outer size for a client size in pixels at the current DPI.
  SIZE OuterSize(SIZE client) const;
  void SavePlacement();
  void OnListMouseMove(POINT at);
  // A press on a selected row may start a drag of the whole selection; a
  // press elsewhere is the list's own. True when the message was used.
  bool OnListMouse(UINT message, WPARAM keys, POINT at);
  // The row before which a drop at `at` lands.
  int DropBeforeAt(POINT at) const;
  void DrawDropLine();
  // Closes the close question when the batch ends under it; true when one was up.
  bool WithdrawCloseQuestion();
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);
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
  int dpi_ = 96;
  TextWidths textWidths_;
  std::vector<std::u16string> listedPaths_;
  HWND listTip_ = nullptr;   // the full path of the row under the pointer
  int tipRow_ = -1;
  std::u16string tipText_;  // what a tip shows, kept while it shows
  HWND statusTip_ = nullptr;  // the status lines' whole texts
  bool askingToClose_ = false;
  HWND lastFocus_ = nullptr;  // the control to give the focus back to on activation
  // A press on a selected row (pressRow_) that becomes a drag once the
  // pointer moves past the system's drag distance.
  bool dragPending_ = false;
  bool dragging_ = false;
  POINT dragStart_{};
  int pressRow_ = -1;
  int dropBefore_ = -1;  // while dragging, the row the rows would land before (the count: the end)
};

// Keeps the focus where it is across a box or dialog: the control that had
// it gets it back when the box closes.
class FocusKeeper {
 public:
  FocusKeeper() : had_(GetFocus()) {}
  ~FocusKeeper() {
    if (had_ && IsWindow(had_)) SetFocus(had_);
  }
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  HWND had_;
};

// The procedure of TolvexPdfToolsWnd: WM_NCCREATE's creation parameter is the
// MainWindow, which handles every message from WM_CREATE on.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The UI font at `dpi`: the first face of the layout that the system gives,
// else the stock GUI font (never null).
HFONT CreateUiFont(int dpi = 96);

// Registers TolvexPdfToolsWnd; false on failure.
bool RegisterMainWindowClass(HINSTANCE instance);

// The program's window with the system's own calls: MainWindow::Run.
int RunMainWindow(HINSTANCE instance, int showCommand, const std::vector<std::u16string>& paths = {});
