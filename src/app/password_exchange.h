// One password question of a batch worker to its window: the worker hands
// the request over and waits; the window answers on its own thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/conversion_sink.h"

class PasswordExchange {
 public:
  explicit PasswordExchange(PasswordRequest request) : request_(std::move(request)) {}

  const PasswordRequest& request() const { return request_; }

  // The answer, once; later ones are dropped.
  void Answer(PasswordAnswer answer);
  // Blocks until Answer.
  PasswordAnswer Wait();

 private:
  PasswordRequest request_;
  std::mutex mutex_;
  std::condition_variable answered_;
  bool done_ = false;
  PasswordAnswer answer_;
};

// A PasswordQuestion that hands each request to `deliver`, which brings the
// exchange to the window's thread (it must reach the window, or answer it
// itself when it cannot), and waits for the answer there.
PasswordQuestion AskThroughWindow(std::function<void(std::shared_ptr<PasswordExchange>)> deliver);
