// Starting a program with arguments and extra environment, capturing its
// standard output and error, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RunResult {
  int exitCode = -1;
  std::string out;  // bytes as written
  std::string err;
};

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child only
  std::u16string workingFolder;  // empty: the test's own
  // Called with the child's process id before it runs any of its own code.
  std::function<void(std::uint32_t pid)> beforeStart;
  // Windows: the child gets a console of its own (CREATE_NEW_CONSOLE), which
  // a test can send console events to; its output still goes to the pipes.
  bool newConsole = false;
  // Windows: called once the child runs, before its output is read (so a
  // child that writes much waits on its full pipe meanwhile).
  std::function<void()> beforeReading;
};

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options);

// The tolvex-pdf binary under test.
std::u16string TolvexPdfPath();

#ifdef _WIN32
// A program built beside the test binary (bin/).
std::u16string BesideTestProgram(std::u16string_view name);
#endif
