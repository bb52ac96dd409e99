// Passwords into the command line, never through its arguments: lines of a
// file or of standard input, or typed at the terminal without echo.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/secret_text.h"

// The lines of `bytes` (UTF-8, a byte-order mark dropped, LF or CR LF),
// empty ones left out. `bytes` is overwritten afterwards.
std::vector<SecretText> PasswordLines(std::string& bytes);

// The password lines of the file at `path`; false when it cannot be read.
bool ReadPasswordFile(const std::u16string& path, std::vector<SecretText>& passwords);

// The password lines of standard input, read to its end.
bool ReadPasswordsFromInput(std::vector<SecretText>& passwords);

// True when standard input is a terminal (a console on Windows).
bool InputIsTerminal();

// Writes `prompt` to the terminal and reads one line from it with echo off
// (restored afterwards). False when there is no terminal, at its end, or
// once `stop` returns true (asked while waiting for the line).
bool ReadHiddenLine(std::u16string_view prompt, SecretText& line, const std::function<bool()>& stop);

// Writes `text` to the terminal the prompt uses.
void WriteToTerminal(std::u16string_view text);
