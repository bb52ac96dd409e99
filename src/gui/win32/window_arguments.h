// The window's command-line arguments: files and folders to list at start,
// as Explorer passes them when items are dropped on the program or on a
// shortcut to it, or sent to it through "发送到".
#pragma once

#include <string>
#include <vector>

// The paths named by the arguments of `commandLine` (a whole command line,
// the program's own name first, as GetCommandLineW gives it), each made
// absolute against the working folder, as a drop would give it. Empty
// arguments are left out.
std::vector<std::u16string> PathsOfCommandLine(const wchar_t* commandLine);
