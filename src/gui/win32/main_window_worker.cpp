#include "gui/win32/main_window.h"

#include <memory>

#include "app/conversion_job.h"
#include "app/conversion_worker.h"

DWORD WINAPI MainWindow::WorkerThreadMain(void* window) {
  auto* self = static_cast<MainWindow*>(window);
  // The thread owns the job from its first instruction on.
  return ConversionWorker(std::move(self->pendingJob_), self->sink_);
}

bool MainWindow::StartWorker(std::unique_ptr<ConversionJob> job) {
  pendingJob_ = std::move(job);
  HANDLE thread = calls_.createThread(nullptr, 0, WorkerThreadMain, this, 0, nullptr);
  if (!thread) {
    pendingJob_.reset();  // no thread will ever take it
    return false;
  }
  workerThread_ = thread;
  return true;
}

void MainWindow::FinishWorker() {
  if (!workerThread_) return;
  WaitForSingleObject(workerThread_, INFINITE);
  CloseHandle(workerThread_);
  workerThread_ = nullptr;
  pendingJob_.reset();  // left there by a thread that never ran the batch
}
