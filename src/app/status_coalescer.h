// A window's view of a batch: the status line and the bar need not follow
// every file of a batch of many small ones, which would cost a message and a
// repaint each. What comes within an interval of the last report waits and
// only the newest of it goes on at the interval's end; the last text and
// the last progress are always shown.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/conversion_sink.h"

// How often a window shows a batch's status and progress at most.
inline constexpr std::chrono::milliseconds kStatusInterval{50};

class StatusCoalescer {
 public:
  // Reports go on to `inner` (its status and progress). A zero interval
  // passes every report on at once.
  StatusCoalescer(ConversionSink inner, std::chrono::milliseconds interval);
  // Drops what waits: the window that shows it is going.
  ~StatusCoalescer();
  StatusCoalescer(const StatusCoalescer&) = delete;
  StatusCoalescer& operator=(const StatusCoalescer&) = delete;

  // Any thread. Passed on now when the last report went on at least an
  // interval ago, else kept (replacing whatever of its kind waits) until then.
  void Status(std::u16string text);
  void Progress(BatchProgress progress);
  // Passes on at once whatever waits.
  void Flush();

 private:
  void SendOrKeep(std::unique_lock<std::mutex>& lock);
  void SendWaiting();
  void FlushWhenDue();

  const ConversionSink inner_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::u16string> status_;  // waiting
  std::optional<BatchProgress> progress_;  // waiting
  // When a report last went on; none yet: the next goes at once, however
  // short the time since the clock's start (the machine's boot).
  std::optional<std::chrono::steady_clock::time_point> lastSent_;
  bool stopping_ = false;
  std::thread flusher_;  // made with the first report that has to wait
};

// `inner` with its status and progress going through a StatusCoalescer, and
// whatever waits sent just before the job-done text. The coalescer lives as
// long as the returned sink or a copy of it.
ConversionSink CoalescedSink(ConversionSink inner, std::chrono::milliseconds interval = kStatusInterval);
