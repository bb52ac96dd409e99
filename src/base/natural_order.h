// The order names are listed in: the one file managers show, where a run of
// digits counts as its number, so "扫描2" comes before "扫描10".
#pragma once

#include <string_view>

// Negative, zero or positive as `a` sorts before, with or after `b`. Runs of
// ASCII digits compare by their value, of any length (leading zeros do not
// count); everything else compares code unit by code unit with A..Z folded
// to a..z, and a name that is a prefix of the other comes first. Names that
// are equal so far are told apart by their leading zeros (fewer first, at
// the first run where they differ); names equal even then (case variants)
// give zero, so a stable sort keeps their order.
int CompareNatural(std::u16string_view a, std::u16string_view b);

inline bool NaturalLess(std::u16string_view a, std::u16string_view b) { return CompareNatural(a, b) < 0; }
