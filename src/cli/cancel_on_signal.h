// Ctrl+C stops a running batch the way the window's cancel button does:
// SIGINT on Linux, the console's Ctrl+C event on Windows, each asking the
// batch's BatchCancel. The batch then ends itself (cleanup, result, exit
// status 130); the process is not ended by the signal.
#pragma once

#include <memory>

#include "app/batch_cancel.h"

class CancelOnSignal {
 public:
  // Installs the handler for `cancel`, which the object keeps alive; the
  // previous handling comes back when the object goes. One at a time.
  explicit CancelOnSignal(std::shared_ptr<BatchCancel> cancel);
  ~CancelOnSignal();
  CancelOnSignal(const CancelOnSignal&) = delete;
  CancelOnSignal& operator=(const CancelOnSignal&) = delete;

 private:
  std::shared_ptr<BatchCancel> cancel_;
};
