// The window's command-line arguments: files and folders to list at start, as
// a file manager's "open with" passes them (the desktop entry's %F).
#pragma once

#include <string>
#include <vector>

// The paths named by argv[1..argc-1] (what QApplication left of them), each
// made absolute against the working folder, as a drop would give it. Bytes
// are kept: a name that is not valid UTF-8 survives.
std::vector<std::u16string> PathsOfArguments(int argc, const char* const* argv);
