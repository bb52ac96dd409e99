// Running the independent readers (qpdf, poppler, mutool) from the merge
// end-to-end tests: commands are built only from the tests' own paths, quoted.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "base/text.h"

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

// Standard output and error of `command` together, and its exit status.
inline Ran Shell(const std::string& command) {
  Ran r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline void ExpectSound(const std::u16string& pdf) {
  Ran check = Shell("qpdf --check " + Q(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;
}

}  // namespace e2e
