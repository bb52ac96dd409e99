// The main window's behaviour that no toolkit decides: the input list and
// the commands on it, the busy state of a batch with its progress and its
// cancel, the drop highlight, the job-done handling with the offer to open
// the output, and closing during a batch. Each window
// holds one model and is the shell it talks to; tests give it a fake shell.
// User-interface thread only; a batch works on its own copy of the list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_cancel.h"
#include "app/batch_progress.h"
#include "app/input_list.h"
#include "app/output_place.h"
#include "app/password_exchange.h"
#include "app/window_command.h"
#include "app/window_layout.h"
#include "app/window_shell.h"

struct JobDoneText {
  std::u16string caption;
  std::u16string text;
};
// Splits at the first line feed; without one the caption is kCaptionDone and
// the whole payload is the text.
JobDoneText SplitJobDoneText(std::u16string_view payload);

class MainWindowModel {
 public:
  // `shell` must outlive the model.
  explicit MainWindowModel(WindowShell& shell) : windowShell_(shell) {}
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  // The files of the next batch, in list order; the list view of the shell
  // always shows exactly these, row i = entry i. No two are equal after
  // ASCII case folding.
  const std::vector<std::u16string>& InputFiles() const { return inputFiles_; }
  // True from StartConversion until the result box of the batch is dismissed.
  bool Busy() const { return busy_; }
  // True while a drag carrying files hovers over the window or the list.
  bool DropHighlight() const { return dropHighlight_; }

  // True while the worker runs (until its job-done text arrives).
  bool WorkerRunning() const { return workerRunning_; }
  // True once this batch was asked to stop.
  bool CancelRequested() const { return cancel_ && cancel_->Requested(); }

  // A command from a control. The list is locked during a batch (until its
  // result box is dismissed): list operations then do nothing.
  // Command::Convert starts a batch, or cancels the running one.
  void Run(Command command);

  // AppendNewPaths of the entries with a convertible type onto the list,
  // leaving out the added PDFs that are this program's own outputs of
  // listed inputs (DropOwnOutputs), then refreshes the list view. The status
  // line names what was refused (RefusedInputsText, with `refused` given
  // before) and says how many own outputs were left out.
  void AddPaths(const std::vector<std::u16string>& batch);
  void AddPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& refused);
  // ExpandDroppedPaths (missing paths and other types refused); nothing
  // usable sets the status line to kStatusNothingDropped, otherwise AddPaths.
  void AddDroppedPaths(std::vector<std::u16string> paths);
  // The same, the rows it adds put where row `at` stands (the list's size:
  // the end) instead of after the last.
  void AddDroppedPaths(std::vector<std::u16string> paths, int at);
  // Moves the selected rows as a block and restores the selection by path.
  // Kinds other than Up, Down and Top (as numbers 1..3) act as Bottom.
  void MoveSelection(MoveKind kind);
  void MoveSelection(int kind);
  // A drag inside the list: the selected rows as a block to where row
  // `before` stands (the list's size: the end), still selected.
  void MoveSelectionBefore(int before);
  // Drops the selected rows; nothing is selected afterwards.
  void RemoveSelection();
  void ClearList();
  // Command::AddFiles and Command::AddFolder: ask the shell's dialogs, then add.
  void AddFiles();
  void AddFolder();
  // Rebuilds the list view from the list; any selection is lost.
  void RefreshListBox();

  // Command::Convert: refuses while busy; warns about an empty list, and
  // with merging ticked about a merge name CheckMergeName refuses (its
  // text, caption kCaptionHint, warning icon); otherwise builds the job (a copy of the list, the merge flag and at most
  // kMergeNameMax characters of the merge name), enters the busy state
  // (the convert button reads kTextCancelButton and stays enabled, the
  // progress bar shows 0 of N, kTextWorking) and starts the worker. When no
  // thread can be started the busy state is left again and
  // kTextNoWorkerThread is shown. With "加密输出" ticked the output's
  // password is asked first (AskOutputPassword); cancelled, nothing starts.
  void StartConversion();
  // The convert button during a batch: asks the worker to stop after the
  // file in progress and disables the button (the request is taken); a
  // password dialog shown is closed, its file skipped. No effect without a
  // running worker or when asked already.
  void CancelConversion();
  // A worker's question for a locked PDF: the shell shows its dialog. The
  // worker asks one at a time; an exchange met after a cancel, or while
  // another waits, is answered with no password at once.
  void OnPasswordRequest(std::shared_ptr<PasswordExchange> exchange);
  // The dialog's answer goes to the waiting worker.
  void OnPasswordAnswer(PasswordAnswer answer);
  // True while the password dialog waits for the user.
  bool PasswordDialogShown() const { return pendingPassword_ != nullptr; }
  // The worker's status text. A null payload is ignored.
  void OnStatusText(const std::u16string* text);
  // The worker's progress: shown on the bar while the worker runs.
  void OnProgress(const BatchProgress& progress);
  // Where the batch put its result; the result box then offers to open it.
  void OnOutputPlace(OutputPlace place);
  // The worker's last report: the bar hidden, the button's text back; with a
  // payload, "就绪" on the status line and the result box (information icon;
  // with kTextOpenOutputFolder when the batch gave an output place, and
  // kTextOpenPdf when that is a merged file, which the shell then opens on
  // request, or names in a box when it cannot; the batch counts as running
  // until the boxes are dismissed). With or without one: the worker is finished, the busy
  // state cleared and the convert button enabled again. After a close that
  // was agreed to during the batch, no box: the window closes.
  void OnJobDone(const std::u16string* payload);
  // A request to close the window. Idle: true. While the worker runs: asks
  // kTextCancelAndExit; Yes cancels the batch and closes the window once the
  // worker has stopped, No keeps it going; false either way (the window
  // stays for now). While the result box is shown: kTextBusyClosing, false.
  bool HandleCloseRequest();

  // The image options of the next batch, as the user's settings keep them;
  // the window calls it once its controls exist (the support note shows
  // them).
  void RestoreImageOptions();
  // Command::Options: the shell's dialog on the options in force; confirmed,
  // they are kept, saved to the settings and shown on the support note.
  void ChooseImageOptions();
  const ImageOptions& CurrentImageOptions() const { return imageOptions_; }

  // The drop targets' highlight: stores `on` and repaints the list.
  void SetDropHighlight(bool on);
  // kHighlightColour while the highlight is on, else kListColour.
  Colour ListBackgroundColour() const { return dropHighlight_ ? kHighlightColour : kListColour; }

 private:
  // The selected rows that exist in the list, ascending and without repeats.
  std::vector<int> ValidSelection() const;
  // Moves the valid selection with `move`, then restores it by path.
  void MoveSelectionBy(const std::function<void(std::vector<std::u16string>&, const std::vector<int>&)>& move);

  WindowShell& windowShell_;
  std::vector<std::u16string> inputFiles_;
  bool busy_ = false;
  bool workerRunning_ = false;
  bool closeAfterBatch_ = false;
  std::shared_ptr<BatchCancel> cancel_;  // the running batch's, shared with its job
  OutputPlace outputPlace_;             // of the batch now ending
  std::shared_ptr<PasswordExchange> pendingPassword_;  // the question the dialog shows
  bool dropHighlight_ = false;
  ImageOptions imageOptions_;
};
