/*
 * Carries one password question between two threads, using a mutex-guarded flag and a condition
 * variable to signal the answer.
 */
#include "app/password_exchange.h"

#include <utility>

void PasswordExchange::Answer(PasswordAnswer answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_) return;
    answer_ = std::move(answer);
    done_ = true;
  }
  answered_.notify_all();
}

PasswordAnswer PasswordExchange::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate makes an answer given before this wait count too.
  answered_.wait(lock, [this] { return done_; });
  return std::move(answer_);
}

PasswordQuestion AskThroughWindow(std::function<void(std::shared_ptr<PasswordExchange>)> deliver) {
  return [deliver = std::move(deliver)](const PasswordRequest& request) {
    // Shared, because the receiver may still hold the exchange after Wait returns.
    auto exchange = std::make_shared<PasswordExchange>(request);
    deliver(exchange);
    return exchange->Wait();
  };
}
