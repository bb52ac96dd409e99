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
};

RunResult RunProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                     const RunOptions& options);

// The tolvex-pdf binary under test.
std::u16string TolvexPdfPath();
