// The rule a merge name must pass before a batch starts. One rule on every
// platform, so that a name that works on Linux works on Windows as well:
// the merged file is named after it, beside the first input.
#pragma once

#include <cstddef>
#include <string_view>

// Longest merge name accepted, in UTF-16 code units.
inline constexpr std::size_t kMergeNameLongest = 150;

enum class MergeNameCheck {
  Ok,
  Empty,               // nothing but spaces
  TooLong,             // over kMergeNameLongest code units
  ForbiddenCharacter,  // one of \ / : * ? " < > |
  ControlCharacter,    // U+0000..U+001F or U+007F
  TrailingDotOrSpace,  // ends in '.' or ' '
  ReservedName,        // CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or without extension
};

// The first rule `name` breaks, in the order above.
MergeNameCheck CheckMergeName(std::u16string_view name);

// The sentence that tells the user what is wrong; empty for Ok.
std::u16string_view MergeNameProblemText(MergeNameCheck check);
