/*
 * Turns the window's commands and the worker's reports into changes of one input list and one
 * batch state, and tells the shell what to show. Operations that edit the list return early while
 * busy_ is set, otherwise change inputFiles_ and push it to the view again. A batch begins in
 * StartConversion, takes status, progress, output place and password questions from the worker,
 * and ends in OnJobDone. Two flags track it: workerRunning_ falls as soon as the job-done report
 * arrives, busy_ once the result box is gone. Cancelling and closing both go through the shared
 * cancel_ object and let OnJobDone do the final clean-up.
 */
#include "app/main_window_model.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "app/conversion_job.h"
#include "app/image_options_settings.h"
#include "app/merge_name.h"
#include "app/own_outputs.h"
#include "app/sheet_settings.h"

// Both parts are copied out of the payload, so the result does not depend on the payload's
// lifetime. Further line feeds stay in the text: "A\nB\nC" gives caption "A" and text "B\nC".
JobDoneText SplitJobDoneText(std::u16string_view payload) {
  std::size_t lf = payload.find(u'\n');
  if (lf == std::u16string_view::npos) return {kCaptionDone, std::u16string(payload)};
  return {std::u16string(payload.substr(0, lf)), std::u16string(payload.substr(lf + 1))};
}

void MainWindowModel::Run(Command command) {
  switch (command) {
    case Command::AddFiles: AddFiles(); break;
    case Command::AddFolder: AddFolder(); break;
    case Command::RemoveSelected: RemoveSelection(); break;
    case Command::ClearList: ClearList(); break;
    case Command::MoveUp: MoveSelection(MoveKind::Up); break;
    case Command::MoveDown: MoveSelection(MoveKind::Down); break;
    case Command::MoveTop: MoveSelection(MoveKind::Top); break;
    case Command::MoveBottom: MoveSelection(MoveKind::Bottom); break;
    case Command::Options: ChooseImageOptions(); break;
    // Decided by workerRunning_, not busy_: while the result box is up the command goes to
    // StartConversion, which turns it down because busy_ is still set.
    case Command::Convert:
      if (workerRunning_) {
        CancelConversion();
      } else {
        StartConversion();
      }
      break;
  }
}

std::vector<int> MainWindowModel::ValidSelection() const {
  std::vector<int> rows = windowShell_.SelectedRows();
  std::sort(rows.begin(), rows.end());
  // std::unique removes adjacent repeats, hence the sort before it. With five entries, the rows 4,
  // 1, 1, -1, 9 become 1, 4.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int count = static_cast<int>(inputFiles_.size());
  std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
  return rows;
}

void MainWindowModel::RefreshListBox() { windowShell_.SetListRows(inputFiles_); }

void MainWindowModel::AddPaths(const std::vector<std::u16string>& batch) {
  std::vector<std::u16string> refused;
  AddPaths(batch, refused);
}

// `refused` may arrive with entries from an earlier step; the status line then names those
// together with the ones refused here.
void MainWindowModel::AddPaths(std::vector<std::u16string> batch, std::vector<std::u16string>& refused) {
  if (busy_) return;  // the batch works on the list as it was started
  KeepConvertible(batch, refused);
  // Taken before appending: it marks where the new entries begin, so that DropOwnOutputs can tell
  // them from the ones the user already had.
  const std::size_t before = inputFiles_.size();
  AppendNewPaths(std::move(batch), inputFiles_);
  const std::int32_t own = DropOwnOutputs(inputFiles_, before);
  RefreshListBox();
  std::u16string status = RefusedInputsText(refused);
  if (own > 0) {
    if (!status.empty()) status += u"；";
    status += OwnOutputsSkippedText(own);
  }
  if (!status.empty()) windowShell_.SetStatusText(status);
}

void MainWindowModel::AddDroppedPaths(std::vector<std::u16string> paths, int at) {
  if (busy_) return;
  std::vector<std::u16string> refused;
  std::vector<std::u16string> batch = ExpandDroppedPaths(std::move(paths), refused);
  if (batch.empty()) {
    windowShell_.SetStatusText(kStatusNothingDropped);
    return;
  }
  const int before = static_cast<int>(inputFiles_.size());
  AddPaths(std::move(batch), refused);
  const int after = static_cast<int>(inputFiles_.size());
  // The new rows already stand at the end, so an `at` outside the old rows needs no move, nor does
  // a drop that added nothing. Otherwise the appended rows are moved: with five old rows and two
  // new ones dropped at 1, rows 5 and 6 go before row 1.
  if (at < 0 || at >= before || after == before) return;
  std::vector<int> added;
  for (int row = before; row < after; ++row) added.push_back(row);
  MoveRowsBefore(inputFiles_, added, at);
  RefreshListBox();
}

void MainWindowModel::MoveSelection(MoveKind kind) {
  MoveSelectionWith([kind](std::vector<std::u16string>& list, const std::vector<int>& rows) {
    MoveRows(list, rows, kind);
  });
}

void MainWindowModel::MoveSelectionBefore(int before) {
  MoveSelectionWith([before](std::vector<std::u16string>& list, const std::vector<int>& rows) {
    MoveRowsBefore(list, rows, before);
  });
}

// Row numbers are stale after the move and the refresh loses the selection, so the selected paths
// are copied first and looked up afterwards. This relies on the list holding no path twice; a
// repeated path would select extra rows.
void MainWindowModel::MoveSelectionWith(
    const std::function<void(std::vector<std::u16string>&, const std::vector<int>&)>& move) {
  if (busy_) return;
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;
  std::vector<std::u16string> remembered;
  for (int r : rows) remembered.push_back(inputFiles_[static_cast<std::size_t>(r)]);

  move(inputFiles_, rows);
  RefreshListBox();
  // Exact, case-sensitive comparison with the remembered paths.
  const int count = static_cast<int>(inputFiles_.size());
  for (int row = 0; row < count; ++row) {
    const std::u16string& path = inputFiles_[static_cast<std::size_t>(row)];
    bool on = std::find(remembered.begin(), remembered.end(), path) != remembered.end();
    windowShell_.SetRowSelected(row, on);
  }
}

void MainWindowModel::MoveSelection(int kind) {
  // Numbers outside 1 to 3, such as 0 or 7, reach the default and move to the bottom.
  switch (kind) {
    case 1: MoveSelection(MoveKind::Up); break;
    case 2: MoveSelection(MoveKind::Down); break;
    case 3: MoveSelection(MoveKind::Top); break;
    default: MoveSelection(MoveKind::Bottom); break;
  }
}

void MainWindowModel::RemoveSelection() {
  if (busy_) return;
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;
  RemoveRows(inputFiles_, rows);
  RefreshListBox();
}

void MainWindowModel::ClearList() {
  if (busy_) return;
  inputFiles_.clear();
  RefreshListBox();
}

void MainWindowModel::AddFiles() {
  if (busy_) return;
  std::vector<std::u16string> paths;
  if (!windowShell_.ChooseFiles(&paths)) return;
  AddPaths(paths);
}

void MainWindowModel::AddFolder() {
  if (busy_) return;
  std::u16string folder;
  if (!windowShell_.ChooseFolder(&folder)) return;
  std::vector<std::u16string> batch;
  ScanFolder(folder, batch);
  if (batch.empty()) {
    windowShell_.ShowMessage(kTextEmptyFolder, kCaptionNotice, MessageIcon::Information);
    return;
  }
  AddPaths(batch);
}

void MainWindowModel::RestoreImageOptions() {
  const SettingReader read = [this](std::u16string_view name) { return windowShell_.ReadSetting(name); };
  imageOptions_ = ReadImageOptions(read);
  sheets_ = ReadSheetOptions(read);
  windowShell_.SetSupportNoteText(SupportNoteWith(imageOptions_));
}

void MainWindowModel::ChooseImageOptions() {
  // The dialog works on copies, so cancelling it leaves the options in force and the saved
  // settings as they were.
  ImageOptions chosen = imageOptions_;
  SheetOptions sheets = sheets_;
  if (!windowShell_.ChooseImageOptions(chosen, sheets)) return;
  imageOptions_ = chosen;
  sheets_ = sheets;
  const SettingWriter write = [this](std::u16string_view name, std::u16string_view value) {
    windowShell_.WriteSetting(name, value);
  };
  WriteImageOptions(imageOptions_, write);
  WriteSheetOptions(sheets_, write);
  windowShell_.SetSupportNoteText(SupportNoteWith(imageOptions_));
}

void MainWindowModel::StartConversion() {
  switch (CheckStartConversion(busy_, inputFiles_)) {
    case StartCheck::Busy: return;
    case StartCheck::EmptyList:
      windowShell_.ShowMessage(kTextAddFilesFirst, kCaptionHint, MessageIcon::Warning);
      return;
    case StartCheck::Ready: break;
  }
  if (windowShell_.IsMergeChecked()) {
    // Refused before anything is converted, not after the whole batch.
    const MergeNameCheck check = CheckMergeName(windowShell_.MergeNameText());
    if (check != MergeNameCheck::Ok) {
      windowShell_.ShowMessage(MergeNameProblemText(check), kCaptionHint, MessageIcon::Warning);
      return;
    }
  }
  SecretText outputPassword;
  // Asked before any state changes, so cancelling the password leaves the window idle with nothing
  // to undo.
  if (windowShell_.IsEncryptOutputChecked() && !windowShell_.AskOutputPassword(&outputPassword)) return;
  std::unique_ptr<ConversionJob> job =
      BuildConversionJob(inputFiles_, windowShell_.IsMergeChecked(), windowShell_.MergeNameText());
  job->outputPassword = std::move(outputPassword);
  job->imageOptions = imageOptions_;
  job->sheets = sheets_;
  // The cancel object is shared with the job and must be fetched here, since the job is moved into
  // StartWorker below.
  cancel_ = job->cancel;
  outputPlace_ = {};
  closeAfterBatch_ = false;
  const std::int32_t total = static_cast<std::int32_t>(job->files.size());

  // Both flags are set before the worker starts: progress is dropped and password questions are
  // answered empty while workerRunning_ is false.
  busy_ = true;
  workerRunning_ = true;
  windowShell_.SetConvertButtonText(kTextCancelButton);
  windowShell_.EnableConvertButton(true);
  windowShell_.ShowProgress({0, total, false});
  windowShell_.SetStatusText(kTextWorking);
  if (!windowShell_.StartWorker(std::move(job))) {
    // No worker means no OnJobDone will come to end the batch, so the busy state is undone here;
    // otherwise the list would stay locked.
    busy_ = false;
    workerRunning_ = false;
    cancel_.reset();
    windowShell_.HideProgress();
    windowShell_.SetConvertButtonText(FindControl(ControlId::Convert)->text);
    windowShell_.EnableConvertButton(true);
    windowShell_.ShowMessage(kTextNoWorkerThread, kCaptionError, MessageIcon::Error);
  }
}

void MainWindowModel::CancelConversion() {
  if (!workerRunning_ || !cancel_ || cancel_->Requested()) return;
  // Requested before the pending question is answered, so a worker released by that answer already
  // finds the cancel set.
  cancel_->Request();
  windowShell_.EnableConvertButton(false);
  windowShell_.SetStatusText(kStatusCancelling);
  if (pendingPassword_) {
    windowShell_.ClosePasswordDialog();
    // The member is emptied before Answer is called, so each exchange is answered once and a late
    // reply from the dialog finds nothing pending.
    std::exchange(pendingPassword_, nullptr)->Answer({});
  }
}

void MainWindowModel::OnPasswordRequest(std::shared_ptr<PasswordExchange> exchange) {
  if (!exchange) return;
  if (!workerRunning_ || CancelRequested() || pendingPassword_) {
    // A question that can't be shown still gets an empty answer, because the worker is waiting for
    // one.
    exchange->Answer({});
    return;
  }
  pendingPassword_ = std::move(exchange);
  windowShell_.ShowPasswordDialog(pendingPassword_->request());
}

void MainWindowModel::OnPasswordAnswer(PasswordAnswer answer) {
  // An answer arriving after a cancel or the end of the job has already replied is dropped.
  if (pendingPassword_) std::exchange(pendingPassword_, nullptr)->Answer(std::move(answer));
}

void MainWindowModel::OnStatusText(const std::u16string* text) {
  if (text) windowShell_.SetStatusText(*text);
}

void MainWindowModel::OnProgress(const BatchProgress& progress) {
  // A report arriving after the job is done must not bring the hidden progress bar back.
  if (workerRunning_) windowShell_.ShowProgress(progress);
}

// Kept until OnJobDone takes it, so it has to arrive before the job-done report to have an effect
// on the result box.
void MainWindowModel::OnOutputPlace(OutputPlace place) { outputPlace_ = std::move(place); }

void MainWindowModel::OnJobDone(const std::u16string* payload) {
  if (pendingPassword_) {
    windowShell_.ClosePasswordDialog();
    std::exchange(pendingPassword_, nullptr)->Answer({});
  }
  // From here until busy_ is cleared the list stays locked, and a close request gets the notice
  // instead of the cancel question.
  workerRunning_ = false;
  cancel_.reset();
  windowShell_.HideProgress();
  windowShell_.SetConvertButtonText(FindControl(ControlId::Convert)->text);
  windowShell_.EnableConvertButton(false);  // until the result box is dismissed
  // Taking the place out also empties the member, so it can't be offered again for a later batch.
  OutputPlace place = std::exchange(outputPlace_, {});
  if (closeAfterBatch_) {
    // The user asked to cancel and leave: no result box.
    windowShell_.FinishWorker();
    // Cleared before CloseWindow, so that a close request raised by that call is let through by
    // HandleCloseRequest.
    busy_ = false;
    closeAfterBatch_ = false;
    windowShell_.CloseWindow();
    return;
  }
  // A null payload skips the status text and the box, but the worker is still finished and the
  // button enabled below.
  if (payload) {
    JobDoneText done = SplitJobDoneText(*payload);
    windowShell_.SetStatusText(kStatusReady);
    // Modal: the batch still counts as running until the box is dismissed.
    const MessageIcon icon = IsFailureCaption(done.caption) ? MessageIcon::Warning : MessageIcon::Information;
    if (place.folder.empty()) {
      windowShell_.ShowMessage(done.text, done.caption, icon);
    } else {
      // Opening the PDF is offered only when the place names a file; a place with just a folder
      // offers the folder alone.
      switch (windowShell_.ShowResultMessage(done.text, done.caption, icon, !place.selectedFile.empty())) {
        case ResultChoice::OpenFolder:
          if (!windowShell_.OpenOutputFolder(place))
            windowShell_.ShowPathMessage(kTextCannotOpenFolder, kCaptionNotice, place.folder);
          break;
        case ResultChoice::OpenPdf:
          if (!windowShell_.OpenFile(place.selectedFile))
            windowShell_.ShowPathMessage(kTextCannotOpenPdf, kCaptionNotice, place.selectedFile);
          break;
        case ResultChoice::Ok: break;
      }
    }
  }
  windowShell_.FinishWorker();
  busy_ = false;
  windowShell_.EnableConvertButton(true);
}

bool MainWindowModel::HandleCloseRequest() {
  if (!busy_) return true;
  if (!workerRunning_) {
    // The result box is up; it goes first.
    windowShell_.ShowMessage(kTextBusyClosing, kCaptionNotice, MessageIcon::Information);
    return false;
  }
  if (closeAfterBatch_) return false;  // already agreed; the worker is stopping
  if (windowShell_.AskYesNo(kTextCancelAndExit, kCaptionNotice)) {
    if (!busy_) return true;  // the batch ended while the question was up
    // Set even if the user had cancelled before: CancelConversion then does nothing more, and
    // OnJobDone still closes the window.
    closeAfterBatch_ = true;
    CancelConversion();
  }
  return false;
}

void MainWindowModel::SetDropHighlight(bool on) {
  dropHighlight_ = on;
  windowShell_.RepaintList();
}
