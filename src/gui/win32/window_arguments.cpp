/*
 * Splits a command line with the shell's own parser and collects its non-empty arguments as
 * absolute paths.
 */
#include "gui/win32/window_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/fs.h"
#include "platform/win32/wide.h"

std::vector<std::u16string> PathsOfCommandLine(const wchar_t* commandLine) {
  std::vector<std::u16string> paths;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
  if (!arguments) return paths;
  for (int i = 1; i < count; ++i) {
    const std::u16string argument = FromWide(arguments[i]);
    if (!argument.empty()) paths.push_back(platform::AbsolutePath(argument));
  }
  // The pointer array and its strings are one block, freed once, after each argument has been
  // copied.
  LocalFree(arguments);
  return paths;
}
