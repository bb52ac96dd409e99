// The real window whose model talks to a test shell in front of it: every
// message box is recorded (text, caption, icon) and returns at once, after an
// optional action run while it is "open"; status texts are recorded; the
// dialogs are answered by the test.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "app/conversion_job.h"
#include "app/main_window_model.h"
#include "app/window_layout.h"
#include "base/text.h"
#include "gui/qt/window_main.h"
#include "support/temp_dir.h"

struct Box {
  std::u16string text, caption;
  MessageIcon icon;
  friend bool operator==(const Box&, const Box&) = default;
};

inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "{" << Utf16ToUtf8(b.caption) << ": " << Utf16ToUtf8(b.text) << ", icon " << static_cast<int>(b.icon) << "}";
}

// The shell the window's model talks to in tests: forwards every call to the
// window except message boxes, which it records (text, caption, icon) and
// answers at once after running `whileBoxOpen`, unless `realBoxes` is set
// (questions and result boxes likewise, answered by `answerYes` and
// `choice`); the worker, when `startWorker` is set; and the opening of an
// output folder or file, which it records and passes on to the window (whose
// opener the fixture stands in for). Keeps every status text.
class TestShell : public WindowShell {
 public:
  TolvexMainWindow* window = nullptr;
  std::vector<std::u16string> statuses;
  std::vector<Box> boxes;
  std::function<void(const Box&)> whileBoxOpen;
  bool realBoxes = false;
  std::function<bool(std::unique_ptr<ConversionJob> job)> startWorker;
  std::vector<Box> questions;
  bool answerYes = false;
  int openOffers = 0;  // result boxes (recorded in `boxes` too) that offered to open a folder
  ResultChoice choice = ResultChoice::Ok;
  std::vector<OutputPlace> opened;     // passed on to the window, which opens through the stand-in opener
  std::vector<std::u16string> filesOpened;
  std::vector<Box> pathBoxes;  // text, one line feed, path
  std::vector<BatchProgress> progressSeen;

  void SetListRows(const std::vector<std::u16string>& rows) override { window->SetListRows(rows); }
  int ListRowCount() const override { return window->ListRowCount(); }
  std::vector<int> SelectedRows() const override { return window->SelectedRows(); }
  void SetRowSelected(int row, bool on) override { window->SetRowSelected(row, on); }
  void RepaintList() override { window->RepaintList(); }
  void SetStatusText(std::u16string_view text) override {
    statuses.emplace_back(text);
    window->SetStatusText(text);
  }
  void ShowMessage(std::u16string_view t, std::u16string_view c, MessageIcon i) override {
    if (realBoxes) {
      window->ShowMessage(t, c, i);
      return;
    }
    boxes.push_back({std::u16string(t), std::u16string(c), i});
    if (whileBoxOpen) whileBoxOpen(boxes.back());
  }
  bool AskYesNo(std::u16string_view t, std::u16string_view c) override {
    if (realBoxes) return window->AskYesNo(t, c);
    questions.push_back({std::u16string(t), std::u16string(c), MessageIcon::Information});
    return answerYes;
  }
  ResultChoice ShowResultMessage(std::u16string_view t, std::u16string_view c, MessageIcon icon,
                                 bool offerPdf) override {
    if (realBoxes) return window->ShowResultMessage(t, c, icon, offerPdf);
    ++openOffers;
    boxes.push_back({std::u16string(t), std::u16string(c), icon});
    if (whileBoxOpen) whileBoxOpen(boxes.back());
    return choice;
  }
  bool OpenOutputFolder(const OutputPlace& place) override {
    opened.push_back(place);
    return window->OpenOutputFolder(place);
  }
  bool OpenFile(const std::u16string& path) override {
    filesOpened.push_back(path);
    return window->OpenFile(path);
  }
  void ShowPathMessage(std::u16string_view t, std::u16string_view c, std::u16string_view path) override {
    if (realBoxes) return window->ShowPathMessage(t, c, path);
    pathBoxes.push_back({std::u16string(t) + u"\n" + std::u16string(path), std::u16string(c), MessageIcon::Information});
  }
  void CloseWindow() override { window->CloseWindow(); }
  void EnableConvertButton(bool on) override { window->EnableConvertButton(on); }
  void SetConvertButtonText(std::u16string_view t) override { window->SetConvertButtonText(t); }
  void ShowProgress(const BatchProgress& p) override {
    progressSeen.push_back(p);
    window->ShowProgress(p);
  }
  void HideProgress() override { window->HideProgress(); }
  bool IsMergeChecked() const override { return window->IsMergeChecked(); }
  bool IsEncryptOutputChecked() const override { return window->IsEncryptOutputChecked(); }
  bool AskOutputPassword(SecretText* p) override { return window->AskOutputPassword(p); }
  void ShowPasswordDialog(const PasswordRequest& r) override { window->ShowPasswordDialog(r); }
  void ClosePasswordDialog() override { window->ClosePasswordDialog(); }
  std::u16string MergeNameText() const override { return window->MergeNameText(); }
  bool ChooseFiles(std::vector<std::u16string>* p) override { return window->ChooseFiles(p); }
  bool ChooseFolder(std::u16string* f) override { return window->ChooseFolder(f); }
  bool StartWorker(std::unique_ptr<ConversionJob> job) override {
    return startWorker ? startWorker(std::move(job)) : window->StartWorker(std::move(job));
  }
  void FinishWorker() override { window->FinishWorker(); }
  void SetSupportNoteText(std::u16string_view t) override { window->SetSupportNoteText(t); }
  bool ChooseImageOptions(ImageOptions& o, SheetOptions& s) override { return window->ChooseImageOptions(o, s); }
  std::u16string ReadSetting(std::u16string_view n) override { return window->ReadSetting(n); }
  void WriteSetting(std::u16string_view n, std::u16string_view v) override { window->WriteSetting(n, v); }
};

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QtWindowSeams seams;
    seams.shell = &shell;
    seams.statusInterval = statusInterval;
    // A dialog the test did not answer is cancelled, never shown.
    seams.runDialog = [this](QFileDialog& d) { return answerDialog ? answerDialog(d) : int(QDialog::Rejected); };
    seams.runPasswordDialog = [this](QDialog& d) {
      return answerPasswordDialog ? answerPasswordDialog(d) : int(QDialog::Rejected);
    };
    // Nothing is ever opened on the desktop: the stand-in keeps the URL.
    seams.openUrl = [this](const QUrl& url) {
      urlsOpened.push_back(url);
      return openerWorks;
    };
    seams.runOptionsDialog = [this](QDialog& d) { return answerOptions ? answerOptions(d) : int(QDialog::Rejected); };
    // Never the user's own settings.
    seams.settingsFile = QString::fromStdU16String(settingsDir / u"settings.ini");
    window = std::make_unique<TolvexMainWindow>(std::move(seams));
    shell.window = window.get();
    window->show();
    QCoreApplication::processEvents();  // the settings are read once the window exists
  }
  void TearDown() override { window.reset(); }

  TempDir settingsDir;
  std::function<int(QDialog&)> answerOptions;

  // Zero: the window shows every report, and the tests follow every file.
  std::chrono::milliseconds statusInterval{0};

  MainWindowModel& Model() { return window->Model(); }
  // Lists `paths` through the add step; the tests pass lists it keeps as they
  // are (already in name order, no duplicates).
  void SetList(const std::vector<std::u16string>& paths) {
    Model().ClearList();
    Model().AddPaths(paths);
    ASSERT_EQ(Model().InputFiles(), paths);
  }
  // Batches start a worker that does nothing; the job lands in `held`.
  void HoldWorker(std::unique_ptr<ConversionJob>& held) {
    shell.startWorker = [&held](std::unique_ptr<ConversionJob> job) {
      held = std::move(job);
      return true;
    };
  }
  template <typename T = QWidget>
  T* Control(ControlId id) {
    T* w = qobject_cast<T*>(window->Control(id));
    EXPECT_NE(w, nullptr) << static_cast<int>(id);
    return w;
  }
  void Click(ControlId id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
  QListWidget* List() { return window->FileList(); }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    for (int i = 0; i < List()->count(); ++i) rows.push_back(FromQString(List()->item(i)->text()));
    return rows;
  }
  std::vector<int> Selected() { return window->SelectedRows(); }
  void Select(const std::vector<int>& rows) {
    List()->clearSelection();
    for (int r : rows) List()->item(r)->setSelected(true);
  }
  std::u16string Status() { return FromQString(window->StatusText()); }
  QColor ListBase() { return List()->palette().color(QPalette::Base); }

  TestShell shell;
  std::vector<Box>& boxes = shell.boxes;
  std::function<void(const Box&)>& whileBoxOpen = shell.whileBoxOpen;
  std::function<int(QFileDialog&)> answerDialog;
  std::function<int(QDialog&)> answerPasswordDialog;
  std::vector<QUrl> urlsOpened;
  bool openerWorks = true;
  std::unique_ptr<TolvexMainWindow> window;
};
