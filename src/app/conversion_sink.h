// How a batch worker talks to its front end, each call handing over what it
// carries. The Win32 window posts it as a heap payload, the Qt window queues
// it to its thread, the command line prints it. Every call is optional.
#pragma once

#include <functional>
#include <string>

#include "app/batch_progress.h"
#include "app/output_place.h"
#include "app/secret_text.h"

// A PDF to merge needs a password to open.
struct PasswordRequest {
  std::u16string fileName;   // what the question names
  std::u16string path;
  bool wrongBefore = false;  // the last answer for this file was wrong ("密码不正确")
};

struct PasswordAnswer {
  bool given = false;          // false: skip the file (also when the batch is cancelled)
  SecretText password;
  bool forOtherFiles = false;  // "其余文件也用此密码": tried first on the next locked files
};

// Called from a merge worker, which waits for the answer.
using PasswordQuestion = std::function<PasswordAnswer(const PasswordRequest& request)>;

struct ConversionSink {
  // A new status-line text ("正在转换 (1/3)：a.jpg", "正在合并PDF...").
  std::function<void(std::u16string text)> status;
  // Files done of all after each file, then the merge as a busy state.
  std::function<void(BatchProgress progress)> progress;
  // Just before jobDone, when the batch placed something to open.
  std::function<void(OutputPlace place)> outputPlace;
  // Once per batch, last: caption, one line feed, body of the result box.
  std::function<void(std::u16string text)> jobDone;
  // A locked PDF of the merge: the question, at most kPasswordTries times
  // per file (app/batch_unlock.h). Null: locked files are skipped.
  PasswordQuestion askPassword;
};
