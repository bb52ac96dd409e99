// The batch worker of the Win32 window: a thread made with CreateThread that
// runs ConversionWorker and reports by posting heap payloads to g_mainWnd
// (WM_APP_STATUS, WM_APP_JOB_DONE), which the window procedure frees.
#pragma once

#include <memory>

struct ConversionJob;
struct ConversionSink;

// Starts the worker, which owns `job` from then on; stores the thread in
// g_workerThread. False when no thread could be created (the job is then
// destroyed).
bool StartWorkerThread(std::unique_ptr<ConversionJob> job);

// After the job-done text was handled: waits for the thread, which has only
// to return, and closes and clears g_workerThread. No effect without one.
void FinishWorkerThread();

// The worker's sink: each text becomes a new heap string posted to g_mainWnd;
// a failed post frees it at once.
const ConversionSink& PostingSink();
