// Ctrl+C stops a running batch the way the window's cancel button does:
// SIGINT on Linux, the console's Ctrl+C event on Windows, each asking the
// batch's BatchCancel. The batch then ends itself (cleanup, result, exit
// status 130); the process is not ended by the signal.
//
// Windows: the events that end the process (Ctrl+Break, the console's
// closing, logoff, shutdown) first stop the batch the same way and wait, a
// few seconds at most, for its work to end, so that no image worker is
// inside the imaging library and no file is being written when the
// interruption cleanup (platform/interrupt.h) removes the batch's folders and
// ends the process.
#pragma once

#include <functional>
#include <memory>

#include "app/batch_cancel.h"

#ifdef _WIN32
#include <windows.h>

// The handler, as Windows calls it for each console event while a
// CancelOnSignal is installed (also reachable by tests: Wine hands no close or
// Ctrl-Break event to handlers). FALSE for the events that end the process,
// once the batch has stopped: the interruption cleanup's handler is next.
BOOL WINAPI CancelOnConsoleControl(DWORD event);
#endif

class CancelOnSignal {
 public:
  // Installs the handler for `cancel`, which the object keeps alive; the
  // previous handling comes back when the object goes. One at a time.
  // `cancelled` runs once, on the handler's thread, right after the first
  // request (to say so before the batch has stopped).
  explicit CancelOnSignal(std::shared_ptr<BatchCancel> cancel, std::function<void()> cancelled = {});
  ~CancelOnSignal();
  CancelOnSignal(const CancelOnSignal&) = delete;
  CancelOnSignal& operator=(const CancelOnSignal&) = delete;

  // Called by the thread that ran the batch once it has returned. A handler
  // waiting for the batch goes on; when the process is being ended, this
  // thread then waits for that end instead of going on to exit with a status
  // of its own.
  void BatchEnded();

 private:
  std::shared_ptr<BatchCancel> cancel_;
};
