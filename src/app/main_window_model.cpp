/*
 * Turns window commands and worker messages into changes of the input list, and shows the results
 * through the window shell. Additions pass through AddPaths, while moves and removals first reduce
 * the shell's selection to valid rows. A conversion gets its own copy of the list, so the list can
 * still be edited while the batch runs. The busy flag spans the time from StartConversion to the
 * end of OnJobDone; meanwhile it turns away a second start and a request to close.
 */
#include "app/main_window_model.h"

#include <algorithm>
#include <memory>

#include "app/conversion_job.h"

JobDoneText SplitJobDoneText(std::u16string_view payload) {
  // Only the first line feed separates caption from body, so the body may have several lines:
  // "A\nB\nC" gives caption "A" and text "B\nC". Without a line feed the whole payload is the text
  // under the default caption.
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
    case Command::Convert: StartConversion(); break;
  }
}

std::vector<int> MainWindowModel::ValidSelection() const {
  std::vector<int> rows = windowShell_.SelectedRows();
  // Sorting must come before unique, which removes only neighbouring repeats. This establishes
  // what MoveRows and RemoveRows require: for five entries, a selection of 4, 1, 1, 7, -1 becomes
  // 1, 4.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int count = static_cast<int>(inputFiles_.size());
  std::erase_if(rows, [count](int r) { return r < 0 || r >= count; });
  return rows;
}

void MainWindowModel::RefreshListBox() { windowShell_.SetListRows(inputFiles_); }

void MainWindowModel::AddPaths(const std::vector<std::u16string>& batch) {
  AppendNewPaths(batch, inputFiles_);
  RefreshListBox();
}

void MainWindowModel::AddDroppedPaths(std::vector<std::u16string> paths) {
  std::vector<std::u16string> batch = ExpandDroppedPaths(std::move(paths));
  // Also reached when the dropped folders held no file with a convertible extension.
  if (batch.empty()) {
    windowShell_.SetStatusText(kStatusNothingDropped);
    return;
  }
  AddPaths(batch);
}

void MainWindowModel::MoveSelection(MoveKind kind) {
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;
  // Row numbers go stale once the list is reordered, so the selection is remembered as paths. They
  // are copied before MoveRows, which moves the strings around.
  std::vector<std::u16string> remembered;
  for (int r : rows) remembered.push_back(inputFiles_[static_cast<std::size_t>(r)]);

  MoveRows(inputFiles_, rows, kind);
  RefreshListBox();
  // Exact, case-sensitive comparison with the remembered paths.
  const int count = static_cast<int>(inputFiles_.size());
  for (int row = 0; row < count; ++row) {
    const std::u16string& path = inputFiles_[static_cast<std::size_t>(row)];
    bool on = std::find(remembered.begin(), remembered.end(), path) != remembered.end();
    // Unselected rows are set too, so the selection after the move does not depend on what the
    // shell kept when its rows were replaced.
    windowShell_.SetRowSelected(row, on);
  }
}

void MainWindowModel::MoveSelection(int kind) {
  switch (kind) {
    case 1: MoveSelection(MoveKind::Up); break;
    case 2: MoveSelection(MoveKind::Down); break;
    case 3: MoveSelection(MoveKind::Top); break;
    default: MoveSelection(MoveKind::Bottom); break;
  }
}

void MainWindowModel::RemoveSelection() {
  std::vector<int> rows = ValidSelection();
  if (rows.empty()) return;
  RemoveRows(inputFiles_, rows);
  RefreshListBox();
}

void MainWindowModel::ClearList() {
  inputFiles_.clear();
  RefreshListBox();
}

void MainWindowModel::AddFiles() {
  std::vector<std::u16string> paths;
  // A false return, such as a cancelled dialog, leaves the list and the window as they were.
  if (!windowShell_.ChooseFiles(&paths)) return;
  AddPaths(paths);
}

void MainWindowModel::AddFolder() {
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

void MainWindowModel::StartConversion() {
  switch (CheckStartConversion(busy_, inputFiles_)) {
    case StartCheck::Busy: return;
    case StartCheck::EmptyList:
      windowShell_.ShowMessage(kTextAddFilesFirst, kCaptionHint, MessageIcon::Warning);
      return;
    case StartCheck::Ready: break;
  }
  std::unique_ptr<ConversionJob> job =
      BuildConversionJob(inputFiles_, windowShell_.IsMergeChecked(), windowShell_.MergeNameText());

  // Set before the worker is started, so another Convert command from here on ends at the Busy
  // check.
  busy_ = true;
  windowShell_.EnableConvertButton(false);
  windowShell_.SetStatusText(kTextWorking);
  // The job has been handed over and is not available afterwards. On failure no job-done message
  // will come to clear the busy state, so it is undone here, before the message box.
  if (!windowShell_.StartWorker(std::move(job))) {
    busy_ = false;
    windowShell_.EnableConvertButton(true);
    windowShell_.ShowMessage(kTextNoWorkerThread, kCaptionError, MessageIcon::Error);
  }
}

void MainWindowModel::OnStatusText(const std::u16string* text) {
  if (text) windowShell_.SetStatusText(*text);
}

void MainWindowModel::OnJobDone(const std::u16string* payload) {
  // A null payload skips the texts only; the worker is still finished and the button enabled
  // again, or the window would stay busy for good.
  if (payload) {
    JobDoneText done = SplitJobDoneText(*payload);
    windowShell_.SetStatusText(kStatusReady);
    // Modal: the batch still counts as running until the box is dismissed.
    windowShell_.ShowMessage(done.text, done.caption, MessageIcon::Information);
  }
  // The worker is finished before busy_ is cleared, so a new batch cannot be started while the
  // shell is still dealing with the old one.
  windowShell_.FinishWorker();
  busy_ = false;
  windowShell_.EnableConvertButton(true);
}

bool MainWindowModel::HandleCloseRequest() {
  // True lets the window close; while a batch runs the user gets a notice instead and the batch is
  // left alone.
  if (!busy_) return true;
  windowShell_.ShowMessage(kTextBusyClosing, kCaptionNotice, MessageIcon::Information);
  return false;
}

void MainWindowModel::SetDropHighlight(bool on) {
  // The flag is stored before the repaint is requested, so the painting finds the new state.
  dropHighlight_ = on;
  windowShell_.RepaintList();
}
