// Opening the locked PDFs of a merging batch: the passwords the batch was
// given are tried first, then the front end is asked, one file at a time.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "app/batch_cancel.h"
#include "app/conversion_sink.h"
#include "app/secret_text.h"
#include "pdf/merge/merge_pdf_files.h"

// Questions asked for one file at most.
inline constexpr int kPasswordTries = 3;

class BatchUnlock {
 public:
  // `given`: passwords to try, in order, on every locked file (the command
  // line's password file). `ask`, may be null: the front end's question.
  // `cancel`, may be null: no question is asked once it is requested.
  BatchUnlock(std::vector<SecretText> given, PasswordQuestion ask, const BatchCancel* cancel);

  // MergeSettings::unlock: the kept passwords in order, then up to
  // kPasswordTries questions, each after a wrong answer saying so. An answer
  // that opens the file and asks to be used for the other files joins the
  // kept ones. None when the file opened; WrongPassword when answers were
  // given and none fitted; NeedsPassword when nothing was typed (no
  // question, skipped at once, cancelled). Safe from several threads: one
  // file is handled at a time.
  OpenFailure Unlock(const std::u16string& path, const MergeSettings::TryPassword& tryPassword);

 private:
  std::mutex mutex_;
  std::vector<SecretText> kept_;
  PasswordQuestion ask_;
  const BatchCancel* cancel_;
};
