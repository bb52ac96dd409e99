// Starting a program from a test with arguments and extra environment,
// capturing its standard output and error, always within a time limit: a
// program that outlives it is ended with every process it started (a job
// object on Windows, its process group on Linux) and the test fails, naming
// the program and the limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RunResult {
  int exitCode = -1;     // Linux: 128 + the signal for a program a signal ended
  bool timedOut = false;  // ended at its time limit (the test has failed)
  std::string out;  // bytes as written
  std::string err;
};

// Generous for the slowest honest run of a test program on a loaded 2-core
// machine (a batch of 1 500 images under Wine), short enough that a hang
// costs minutes, not the whole run.
constexpr std::chrono::seconds kDefaultRunLimit{180};

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child only
  std::u16string workingFolder;  // empty: the test's own
  // Called with the child's process id before it runs any of its own code.
  std::function<void(std::uint32_t pid)> beforeStart;
  // Called on a reading thread with all of standard error so far, each time
  // more of it arrives: a test acts on what the program says it is doing
  // instead of guessing from time.
  std::function<void(const std::string& errSoFar)> onError;
  // Windows: the child gets a console of its own (CREATE_NEW_CONSOLE), which
  // a test can send console events to; its output still goes to the pipes.
  bool newConsole = false;
  std::chrono::milliseconds limit = kDefaultRunLimit;
};

// Runs `program` and waits for it, for its output to end and, past the limit,
// ends it. Whatever the program started and left running in its job (its
// process group on Linux) is ended once it has exited. A program that cannot
// be started gives exitCode -1.
RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options = {});

// Whether process `pid` has ended, or ends within `wait` (on Linux a process
// that has exited counts, collected or not).
bool ProcessEndsWithin(std::uint32_t pid, std::chrono::milliseconds wait);

// A program built beside the running test binary (bin/), by file name.
std::u16string BesideTestProgram(std::u16string_view name);
