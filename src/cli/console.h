// Text out of the command line: UTF-16 to a Windows console, UTF-8 bytes to
// everything else (files, pipes, Linux terminals).
#pragma once

#include <string_view>

enum class Stream { Out, Err };

void WriteText(Stream stream, std::u16string_view text);

// True when the stream is a terminal (a console on Windows).
bool IsTerminal(Stream stream);
