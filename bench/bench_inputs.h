// The inputs of a benchmark program: its arguments from `first` on, where
// "@LIST" stands for the lines of the file LIST (one path a line).
#pragma once

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> BenchInputs(int argc, char** argv, int first) {
  std::vector<std::string> inputs;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.empty() && arg[0] == '@') {
      std::ifstream list(arg.substr(1));
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) inputs.push_back(line);
    } else {
      inputs.push_back(arg);
    }
  }
  return inputs;
}
