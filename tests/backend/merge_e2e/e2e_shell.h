// Running the independent readers (qpdf, poppler, mutool) from the merge
// end-to-end tests: commands are built only from the tests' own paths, quoted.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "support/process.h"

namespace e2e {

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline std::string Q(const std::u16string& path) { return Quote(Utf16ToUtf8(path)); }

struct Ran {
  int status = -1;
  std::string output;
};

// Standard output and error of `command` together, and its exit status
// (128 + the signal for one a signal ended), within the time limit.
inline Ran Shell(const std::string& command) {
  RunResult run = RunProgram(u"/bin/sh", {u"-c", Utf8ToUtf16("exec 2>&1; " + command)});
  return Ran{run.exitCode, run.out + run.err};
}

inline void ExpectSound(const std::u16string& pdf) {
  Ran check = Shell("qpdf --check " + Q(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;
}

}  // namespace e2e
