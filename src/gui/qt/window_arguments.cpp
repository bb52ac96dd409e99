/*
 * Turns the arguments after the program name into absolute UTF-16 paths, in their order, skipping
 * empty ones.
 */
#include "gui/qt/window_arguments.h"

#include <filesystem>
#include <system_error>

#include "base/text.h"

std::vector<std::u16string> PathsOfArguments(int argc, const char* const* argv) {
  std::vector<std::u16string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.empty()) continue;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    // If the absolute form cannot be made, the argument goes in as typed.
    paths.push_back(Utf8ToUtf16(error ? argument : absolute.native()));
  }
  return paths;
}
