#include "gui/win32/window_worker.h"

#include <windows.h>

#include <memory>

#include "app/conversion_job.h"
#include "app/conversion_worker.h"
#include "gui/win32/main_window.h"

namespace {

DWORD WINAPI WorkerThreadMain(void* parameter) {
  // The thread owns the job from its first instruction on.
  std::unique_ptr<ConversionJob> job(static_cast<ConversionJob*>(parameter));
  return ConversionWorker(std::move(job), PostingSink());
}

}  // namespace

bool StartWorkerThread(std::unique_ptr<ConversionJob> job) {
  HANDLE thread = CreateThread(nullptr, 0, WorkerThreadMain, job.get(), 0, nullptr);
  if (!thread) return false;  // the job dies here with its owner
  job.release();
  g_workerThread = thread;
  return true;
}

void FinishWorkerThread() {
  if (!g_workerThread) return;
  WaitForSingleObject(g_workerThread, INFINITE);
  CloseHandle(g_workerThread);
  g_workerThread = nullptr;
}
