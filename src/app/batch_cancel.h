// A request to stop a running batch, shared by the front end that asks (a
// button, a close of the window, SIGINT) and the worker that checks it
// between files. Request is lock-free and may be called from any thread,
// also from a signal handler.
#pragma once

#include <atomic>

class BatchCancel {
 public:
  // Marks the batch cancelled, ends an office conversion in progress
  // through its time-limit road (platform/office_abort.h) and the image
  // conversions in progress between their pieces (convert/conversion_abort.h).
  void Request() noexcept;
  bool Requested() const noexcept { return requested_.load(); }

 private:
  std::atomic<bool> requested_{false};
};
