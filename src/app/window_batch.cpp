#include "app/input_list.h"
#include "app/window.h"
#include "app/window_layout.h"
#include "app/window_shell.h"

void StartConversion() {
  if (g_busy || !g_windowShell) return;
  if (g_inputFiles.empty()) {
    g_windowShell->ShowMessage(kTextEmptyList, kCaptionNotice, MessageIcon::Warning);
    return;
  }
  std::u16string mergeName = g_windowShell->MergeNameText();
  if (mergeName.size() > kMergeNameCap) mergeName.resize(kMergeNameCap);
  const bool merge = g_windowShell->IsMergeChecked();

  g_busy = true;
  g_windowShell->EnableConvertButton(false);
  g_windowShell->SetStatusText(kStatusWorking);
  if (!g_windowShell->StartWorker(g_inputFiles, merge, std::move(mergeName))) {
    g_busy = false;
    g_windowShell->EnableConvertButton(true);
    g_windowShell->ShowMessage(kTextNoThread, kCaptionError, MessageIcon::Error);
  }
}

void OnStatusText(const std::u16string* text) {
  if (text && g_windowShell) g_windowShell->SetStatusText(*text);
}

JobDoneText SplitJobDoneText(std::u16string_view payload) {
  std::size_t lf = payload.find(u'\n');
  if (lf == std::u16string_view::npos) return {kCaptionDone, std::u16string(payload)};
  return {std::u16string(payload.substr(0, lf)), std::u16string(payload.substr(lf + 1))};
}

void OnJobDone(const std::u16string* payload) {
  if (payload && g_windowShell) {
    JobDoneText done = SplitJobDoneText(*payload);
    g_windowShell->SetStatusText(kStatusReady);
    // Modal: the batch still counts as running until the box is dismissed.
    g_windowShell->ShowMessage(done.text, done.caption, MessageIcon::Information);
  }
  if (g_windowShell) g_windowShell->FinishWorker();
  g_busy = false;
  if (g_windowShell) g_windowShell->EnableConvertButton(true);
}
