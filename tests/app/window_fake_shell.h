// A WindowShell over plain data for the portable window tests: rows and
// selection as vectors, message boxes recorded (and answered at once), the
// dialogs and the worker scripted by the test. The fixture gives each test a
// fresh model over it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/conversion_job.h"
#include "app/main_window_model.h"
#include "app/window_shell.h"
#include "base/text.h"

// Expected values are written as {text, caption, icon}, the argument order of ShowMessage.
// Equality covers all three fields.
struct ShownMessage {
  std::u16string text;
  std::u16string caption;
  MessageIcon icon;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

// GoogleTest finds this overload through the argument's type and uses it when a comparison fails.
// The strings are turned into UTF-8 to be readable in the output, and the caption is printed
// before the text, the reverse of the field order.
inline void PrintTo(const ShownMessage& m, std::ostream* os) {
  *os << "{" << Utf16ToUtf8(m.caption) << ": " << Utf16ToUtf8(m.text) << ", icon " << static_cast<int>(m.icon) << "}";
}

// Copies of a job's fields. StartWorker owns the job and destroys it on return, so a test could
// not look at the job itself afterwards.
struct StartedWorker {
  std::vector<std::u16string> files;
  bool merge;
  std::u16string mergeName;
  std::u16string outputPassword;
};

// The public fields are both script and record: a test sets those the overrides answer from and
// reads those they write. Each override returns at once, and onMessage is the only way for a test
// to act in the middle of a model call.
class FakeShell : public WindowShell {
 public:
  std::vector<std::u16string> rows;
  // One flag per row. SetListRows keeps it the same length as rows, so a test should not assign
  // rows directly.
  std::vector<bool> selected;
  int refreshes = 0;
  int repaints = 0;
  std::u16string status;
  std::vector<std::u16string> statusHistory;
  std::vector<ShownMessage> messages;
  std::function<void(const ShownMessage&)> onMessage;  // runs while the box is "open"
  bool convertEnabled = true;
  bool mergeChecked = false;
  bool encryptChecked = false;
  int outputPasswordAsked = 0;
  // Only the pointer is kept, so it must refer to text that outlives the model calls, such as a
  // literal.
  const char16_t* outputPassword = nullptr;  // typed twice; null: the dialog is cancelled
  std::vector<PasswordRequest> passwordDialogs;  // ShowPasswordDialog, in order
  bool passwordDialogOpen = false;
  int passwordDialogsClosed = 0;  // by ClosePasswordDialog
  std::u16string mergeName = u"转换结果";
  bool filesChosen = false;
  std::vector<std::u16string> chosenFiles;
  bool folderChosen = false;
  std::u16string chosenFolder;
  bool workerStarts = true;
  std::vector<StartedWorker> workers;
  // Shared with the job, so it can still be used after the job is destroyed. A refused start
  // leaves the previous value in place.
  std::shared_ptr<BatchCancel> lastCancel;  // of the last job started
  int finished = 0;
  std::u16string convertText = u"一键转换为PDF(&C)";
  bool progressShown = false;
  BatchProgress progress;
  std::vector<ShownMessage> questions;  // AskYesNo, icon Information
  bool answerYes = false;
  std::vector<ShownMessage> resultBoxes;  // ShowResultMessage
  std::vector<bool> pdfOffered;           // its offerPdf, box by box
  ResultChoice choice = ResultChoice::Ok;
  bool opens = true;  // whether OpenOutputFolder and OpenFile succeed
  std::vector<OutputPlace> opened;
  std::vector<std::u16string> filesOpened;
  std::vector<ShownMessage> pathBoxes;  // ShowPathMessage: text, one line feed, path; the caption
  int closed = 0;
  std::u16string supportNote;
  // The options dialog: nullopt cancels it, a value is what the user chose.
  std::optional<ImageOptions> optionsChosen;
  std::vector<ImageOptions> optionsDialogs;  // what each dialog opened on
  // The transparent comparison lets find take a string view without building a string first.
  std::map<std::u16string, std::u16string, std::less<>> settings;
  std::vector<ImageOptions> jobOptions;  // of each job started

  void SetListRows(const std::vector<std::u16string>& r) override {
    rows = r;
    // Each refresh drops the selection, as a refilled list would. Rows that should stay selected
    // have to be set again through SetRowSelected.
    selected.assign(r.size(), false);
    ++refreshes;
  }
  int ListRowCount() const override { return static_cast<int>(rows.size()); }
  std::vector<int> SelectedRows() const override {
    std::vector<int> out;
    for (std::size_t i = 0; i < selected.size(); ++i)
      if (selected[i]) out.push_back(static_cast<int>(i));
    return out;
  }
  // at() throws on a bad row instead of writing outside the vector. A negative row becomes a huge
  // index in the cast and is caught the same way.
  void SetRowSelected(int row, bool on) override { selected.at(static_cast<std::size_t>(row)) = on; }
  void RepaintList() override { ++repaints; }
  void SetStatusText(std::u16string_view text) override {
    status = text;
    statusHistory.emplace_back(text);
  }
  void SetSupportNoteText(std::u16string_view text) override { supportNote = text; }
  bool ChooseImageOptions(ImageOptions& options) override {
    // Recorded before the options are overwritten, so the entry is what the dialog opened on. When
    // it is cancelled the caller's options stay as they were.
    optionsDialogs.push_back(options);
    if (optionsChosen) options = *optionsChosen;
    return optionsChosen.has_value();
  }
  std::u16string ReadSetting(std::u16string_view name) override {
    auto it = settings.find(name);
    // A name that was not stored reads as an empty string, the same as a stored empty value, so
    // the caller cannot tell the two apart.
    return it == settings.end() ? std::u16string() : it->second;
  }
  void WriteSetting(std::u16string_view name, std::u16string_view value) override {
    settings[std::u16string(name)] = value;
  }
  void ShowMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon) override {
    messages.push_back({std::u16string(text), std::u16string(caption), icon});
    // The message is recorded before the handler runs, so nested messages come later in the
    // vector. The handler gets a reference into that vector: once it has caused another message it
    // must not read its argument again, because the vector may have moved.
    if (onMessage) onMessage(messages.back());
  }
  bool AskYesNo(std::u16string_view text, std::u16string_view caption) override {
    // Kept apart from messages, so a question does not change the count of plain message boxes.
    questions.push_back({std::u16string(text), std::u16string(caption), MessageIcon::Information});
    return answerYes;
  }
  ResultChoice ShowResultMessage(std::u16string_view text, std::u16string_view caption, MessageIcon icon,
                                 bool offerPdf) override {
    resultBoxes.push_back({std::u16string(text), std::u16string(caption), icon});
    pdfOffered.push_back(offerPdf);
    return choice;
  }
  bool OpenOutputFolder(const OutputPlace& place) override {
    opened.push_back(place);
    return opens;
  }
  bool OpenFile(const std::u16string& path) override {
    filesOpened.push_back(path);
    return opens;
  }
  void ShowPathMessage(std::u16string_view text, std::u16string_view caption, std::u16string_view path) override {
    pathBoxes.push_back({std::u16string(text) + u"\n" + std::u16string(path), std::u16string(caption),
                         MessageIcon::Information});
  }
  void CloseWindow() override { ++closed; }
  void EnableConvertButton(bool enabled) override { convertEnabled = enabled; }
  void SetConvertButtonText(std::u16string_view text) override { convertText = text; }
  void ShowProgress(const BatchProgress& p) override {
    progressShown = true;
    // Keeps its last value after HideProgress; progressShown tells whether it is on screen.
    progress = p;
  }
  void HideProgress() override { progressShown = false; }
  bool IsMergeChecked() const override { return mergeChecked; }
  bool IsEncryptOutputChecked() const override { return encryptChecked; }
  bool AskOutputPassword(SecretText* password) override {
    ++outputPasswordAsked;
    // On cancel the caller's password is left untouched, while the call is counted either way.
    if (outputPassword) *password = SecretText(std::u16string(outputPassword));
    return outputPassword != nullptr;
  }
  void ShowPasswordDialog(const PasswordRequest& request) override {
    // Unlike AskOutputPassword, this returns with the dialog still marked open and hands no
    // password back.
    passwordDialogs.push_back(request);
    passwordDialogOpen = true;
  }
  void ClosePasswordDialog() override {
    passwordDialogOpen = false;
    ++passwordDialogsClosed;
  }
  std::u16string MergeNameText() const override { return mergeName; }
  bool ChooseFiles(std::vector<std::u16string>* paths) override {
    // The output is written only when the dialog is accepted, so a cancelled one cannot clear the
    // caller's list.
    if (filesChosen) *paths = chosenFiles;
    return filesChosen;
  }
  bool ChooseFolder(std::u16string* folder) override {
    if (folderChosen) *folder = chosenFolder;
    return folderChosen;
  }
  bool StartWorker(std::unique_ptr<ConversionJob> job) override {
    // A refused start records nothing, and the job is destroyed on return because this function
    // owns it.
    if (!workerStarts) return false;
    // The password view points into the job, so its text is copied out before the job goes.
    // workers and jobOptions grow together, which means the same index in both is the same batch.
    workers.push_back({job->files, job->merge, job->mergeName, std::u16string(job->outputPassword.view())});
    jobOptions.push_back(job->imageOptions);
    lastCancel = job->cancel;
    return true;
  }
  void FinishWorker() override { ++finished; }

  // Selects exactly `which`.
  void Select(std::initializer_list<int> which) {
    std::fill(selected.begin(), selected.end(), false);
    // Rows outside the current list throw, so the list has to be filled before this is called.
    for (int r : which) selected.at(static_cast<std::size_t>(r)) = true;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  // Lists `paths` through the add step; the tests pass lists it keeps as they
  // are (already in name order, no duplicates).
  void List(const std::vector<std::u16string>& paths) {
    model.ClearList();
    model.AddPaths(paths);
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_EQ(model.InputFiles(), paths);
  }
  // Must stay declared before model: members are built in this order and destroyed in reverse, so
  // the shell exists for the model's whole life.
  FakeShell shell;
  MainWindowModel model{shell};
};
