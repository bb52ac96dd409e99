/*
 * Limits how often status and progress reports reach an inner sink. A report overwrites the
 * waiting one of its kind; the calling thread sends it if the interval has passed, otherwise a
 * thread started on first need sends it when due. One mutex guards the waiting reports, the time
 * of the last send and the sending itself.
 */
#include "app/status_coalescer.h"

#include <system_error>
#include <utility>

StatusCoalescer::StatusCoalescer(ConversionSink inner, std::chrono::milliseconds interval)
    : inner_(std::move(inner)), interval_(interval) {}

StatusCoalescer::~StatusCoalescer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so the flusher can't miss it between testing the flag and starting to
    // wait.
    stopping_ = true;
  }
  changed_.notify_all();
  if (flusher_.joinable()) flusher_.join();
}

void StatusCoalescer::Status(std::u16string text) {
  std::unique_lock<std::mutex> lock(mutex_);
  status_ = std::move(text);
  SendOrKeep(lock);
}

void StatusCoalescer::Progress(BatchProgress progress) {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_ = progress;
  SendOrKeep(lock);
}

void StatusCoalescer::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  SendWaiting();
}

// Called with the lock held and a report waiting.
void StatusCoalescer::SendOrKeep(std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  if (interval_.count() <= 0 || !lastSent_ || now - *lastSent_ >= interval_) {
    SendWaiting();
    return;
  }
  if (!flusher_.joinable()) {
    try {
      flusher_ = std::thread([this] { FlushWhenDue(); });
    } catch (const std::system_error&) {
      SendWaiting();  // no thread to send it later: every report goes on at once
      return;
    }
  }
  lock.unlock();
  changed_.notify_all();
}

// Under the lock, so that no two reports overtake each other.
void StatusCoalescer::SendWaiting() {
  // The callbacks run with `mutex_` held, so they must not report back into this object.
  if (status_ && inner_.status) inner_.status(std::move(*status_));
  if (progress_ && inner_.progress) inner_.progress(*progress_);
  if (status_ || progress_) lastSent_ = std::chrono::steady_clock::now();
  status_.reset();
  progress_.reset();
}

void StatusCoalescer::FlushWhenDue() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // The first report goes out at once, so `lastSent_` is set whenever something waits. With a 50
    // ms interval, a send at 0 and a report at 20, the timed wait ends at 50.
    if (!status_ && !progress_) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, *lastSent_ + interval_) == std::cv_status::timeout) {
      // Checked again because another thread may have sent while this one was regaining the lock.
      if (!stopping_ && std::chrono::steady_clock::now() - *lastSent_ >= interval_) SendWaiting();
    }
  }
}

ConversionSink CoalescedSink(ConversionSink inner, std::chrono::milliseconds interval) {
  if (interval.count() <= 0) return inner;
  // The callbacks below share ownership, so the flusher is joined when the last of them is
  // destroyed.
  auto coalescer = std::make_shared<StatusCoalescer>(inner, interval);
  ConversionSink sink;
  sink.status = [coalescer](std::u16string text) { coalescer->Status(std::move(text)); };
  sink.progress = [coalescer](BatchProgress progress) { coalescer->Progress(progress); };
  sink.outputPlace = inner.outputPlace;
  sink.askPassword = inner.askPassword;
  sink.jobDone = [coalescer, jobDone = inner.jobDone](std::u16string text) {
    coalescer->Flush();
    if (jobDone) jobDone(std::move(text));
  };
  return sink;
}
