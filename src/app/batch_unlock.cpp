/*
 * Opens a locked PDF through the merge's callback: kept passwords first, then answers to
 * questions, which may join the kept ones for later files.
 */
#include "app/batch_unlock.h"

#include <utility>

#include "base/path.h"

BatchUnlock::BatchUnlock(std::vector<SecretText> given, PasswordQuestion ask, const BatchCancel* cancel)
    : kept_(std::move(given)), ask_(std::move(ask)), cancel_(cancel) {}

OpenFailure BatchUnlock::Unlock(const std::u16string& path, const MergeSettings::TryPassword& tryPassword) {
  // Held while the user is being asked too, so questions never overlap and a waiting file sees any
  // password just kept.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const SecretText& password : kept_) {
    if (tryPassword(password.view())) return OpenFailure::None;
  }
  if (!ask_) return OpenFailure::NeedsPassword;
  PasswordRequest request{PathFileName(path), path, false};
  for (int question = 0; question < kPasswordTries; ++question) {
    if (cancel_ && cancel_->Requested()) break;
    PasswordAnswer answer = ask_(request);
    if (!answer.given) break;
    if (tryPassword(answer.password.view())) {
      if (answer.forOtherFiles) kept_.push_back(std::move(answer.password));
      return OpenFailure::None;
    }
    request.wrongBefore = true;
  }
  // Kept passwords that did not fit do not set wrongBefore; only a wrong answer does, even if a
  // skip or cancel follows.
  return request.wrongBefore ? OpenFailure::WrongPassword : OpenFailure::NeedsPassword;
}
