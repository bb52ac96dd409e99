// The end of a page's content cut short by damage.
#pragma once

#include <string>
#include <string_view>

// What makes content cut inside a text string show that string as far as it
// goes: the closing of the string (and of the array it is in) and its show
// operator; empty when the cut falls anywhere else. The glyphs before the
// damage are the page's own, and without the closing none of them would be
// drawn.
std::string CutContentEnding(std::string_view content);
