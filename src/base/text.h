// Wide text helpers. Every path and user-visible text of the program is UTF-16
// (std::u16string); these functions convert only at the operating-system edge.
#pragma once

#include <string>
#include <string_view>

// Copy of `text` with A..Z folded to a..z; every other code unit is kept.
std::u16string ToLowerAscii(std::u16string_view text);

// UTF-8 bytes to UTF-16, lossless for any byte string: a byte that is not part
// of a well-formed UTF-8 sequence becomes the lone low surrogate U+DC80..U+DCFF
// (0x80..0xFF), so a Linux file name that is not valid UTF-8 survives.
std::u16string Utf8ToUtf16(std::string_view bytes);

// The inverse of Utf8ToUtf16: lone surrogates U+DC80..U+DCFF turn back into
// their byte; any other lone surrogate is written in the three-byte form.
std::string Utf16ToUtf8(std::u16string_view text);

// ASCII text to UTF-16 (for literals and numbers in byte strings).
std::u16string AsciiToUtf16(std::string_view ascii);
