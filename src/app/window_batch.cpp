/*
 * Carries a batch from the convert command to its result box, with g_busy as the gate:
 * StartConversion sets it, and OnJobDone or a failed thread start clears it. All output goes
 * through g_windowShell; without a shell nothing starts, while OnJobDone still clears g_busy.
 */
#include "app/conversion_job.h"
#include "app/input_list.h"
#include "app/window.h"
#include "app/window_layout.h"
#include "app/window_shell.h"

void StartConversion() {
  if (!g_windowShell) return;
  switch (CheckStartConversion(g_busy, g_inputFiles)) {
    case StartCheck::Busy: return;
    case StartCheck::EmptyList:
      g_windowShell->ShowMessage(kTextAddFilesFirst, kCaptionHint, MessageIcon::Warning);
      return;
    case StartCheck::Ready: break;
  }
  std::unique_ptr<ConversionJob> job = BuildConversionJob(
      g_inputFiles, g_windowShell->IsMergeChecked(), g_windowShell->MergeNameText());

  // Set before the worker starts; a failed start undoes both this and the disabled button.
  g_busy = true;
  g_windowShell->EnableConvertButton(false);
  g_windowShell->SetStatusText(kTextWorking);
  if (!g_windowShell->StartWorker(std::move(job))) {
    g_busy = false;
    g_windowShell->EnableConvertButton(true);
    g_windowShell->ShowMessage(kTextNoWorkerThread, kCaptionError, MessageIcon::Error);
  }
}

void OnStatusText(const std::u16string* text) {
  if (text && g_windowShell) g_windowShell->SetStatusText(*text);
}

JobDoneText SplitJobDoneText(std::u16string_view payload) {
  std::size_t lf = payload.find(u'\n');
  // For "A\nB\nC" lf is 1: the caption is "A" and the text "B\nC", later line feeds kept.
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
  // Reached with a null payload too, so a worker that ends without a text still frees the window.
  if (g_windowShell) g_windowShell->FinishWorker();
  g_busy = false;
  if (g_windowShell) g_windowShell->EnableConvertButton(true);
}
