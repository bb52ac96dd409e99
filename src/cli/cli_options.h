// The command line: tolvex-pdf [-m|--merge] [-n|--name NAME] [-o|--output FILE] [-v|--verbose] [--] INPUT...
#pragma once

#include <string>
#include <vector>

struct CliOptions {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  bool merge = false;
  bool verbose = false;  // the merge's diagnostic lines to standard error
  bool nameGiven = false;
  std::u16string name;
  std::u16string output;  // empty: beside the first input
  std::vector<std::u16string> inputs;
  std::u16string error;  // the usage error, in Chinese
};

CliOptions ParseCliOptions(const std::vector<std::u16string>& arguments);

std::u16string CliUsage();
std::u16string CliHelp();
