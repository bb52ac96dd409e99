// The real window with its message boxes answered by the test: every box is
// recorded (text, caption, icon) and returns at once, after an optional
// action run while it is "open". Status texts are recorded by a shell that
// sits in front of the window and forwards every call to it.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/conversion_job.h"
#include "app/input_list.h"
#include "app/window.h"
#include "app/window_layout.h"
#include "base/text.h"
#include "gui/qt/window_main.h"

struct Box {
  std::u16string text, caption;
  MessageIcon icon;
};

// Forwards to the window; keeps every status text in order.
class RecordingShell : public WindowShell {
 public:
  explicit RecordingShell(TolvexMainWindow* w) : w_(w) {}
  std::vector<std::u16string> statuses;

  void SetListRows(const std::vector<std::u16string>& rows) override { w_->SetListRows(rows); }
  int ListRowCount() const override { return w_->ListRowCount(); }
  std::vector<int> SelectedRows() const override { return w_->SelectedRows(); }
  void SetRowSelected(int row, bool on) override { w_->SetRowSelected(row, on); }
  void RepaintList() override { w_->RepaintList(); }
  void SetStatusText(std::u16string_view text) override {
    statuses.emplace_back(text);
    w_->SetStatusText(text);
  }
  void ShowMessage(std::u16string_view t, std::u16string_view c, MessageIcon i) override {
    w_->ShowMessage(t, c, i);
  }
  void EnableConvertButton(bool on) override { w_->EnableConvertButton(on); }
  bool IsMergeChecked() const override { return w_->IsMergeChecked(); }
  std::u16string MergeNameText() const override { return w_->MergeNameText(); }
  bool ChooseFiles(std::vector<std::u16string>* p) override { return w_->ChooseFiles(p); }
  bool ChooseFolder(std::u16string* f) override { return w_->ChooseFolder(f); }
  bool StartWorker(std::unique_ptr<ConversionJob> job) override { return w_->StartWorker(std::move(job)); }
  void FinishWorker() override { w_->FinishWorker(); }

 private:
  TolvexMainWindow* w_;
};

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_inputFiles.clear();
    g_busy = false;
    g_dropHighlight = false;
    window = std::make_unique<TolvexMainWindow>();
    window->SetMessageHook([this](std::u16string_view t, std::u16string_view c, MessageIcon i) {
      boxes.push_back({std::u16string(t), std::u16string(c), i});
      if (whileBoxOpen) whileBoxOpen(boxes.back());
    });
    window->show();
  }
  void TearDown() override {
    window.reset();
    g_windowShell = nullptr;
    g_inputFiles.clear();
    g_busy = false;
    g_dropHighlight = false;
  }

  template <typename T = QWidget>
  T* Control(int id) {
    T* w = qobject_cast<T*>(window->Control(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  void Click(int id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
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
  std::u16string Status() { return FromQString(Control<QLabel>(IDC_STATUS)->text()); }
  QColor ListBase() { return List()->palette().color(QPalette::Base); }

  std::unique_ptr<TolvexMainWindow> window;
  std::vector<Box> boxes;
  std::function<void(const Box&)> whileBoxOpen;
};
