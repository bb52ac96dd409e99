/*
 * Compares two names in one pass with an index into each: a whole run of digits at a time where
 * both sides have one, a single folded code unit otherwise. The first real difference returns at
 * once, while a difference in leading zeros is remembered and decides if both names end together.
 */
#include "base/natural_order.h"

#include <cstddef>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

int Sign(std::ptrdiff_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

int CompareNatural(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  int zerosTie = 0;  // the first difference in leading zeros
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t runA = i, runB = j;
      while (i < a.size() && a[i] == u'0') ++i;
      while (j < b.size() && b[j] == u'0') ++j;
      // A run of zeros alone leaves no significant digits, so "0" and "00" have equal values.
      const std::size_t zerosA = i - runA, zerosB = j - runB;
      const std::size_t valueA = i, valueB = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      // More significant digits is the larger number, whatever its length.
      const std::size_t lengthA = i - valueA, lengthB = j - valueB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      for (std::size_t k = 0; k < lengthA; ++k)
        if (a[valueA + k] != b[valueB + k]) return a[valueA + k] < b[valueB + k] ? -1 : 1;
      // For "a01b2" against "a1b02" the first run sets 1 and the second is ignored.
      if (zerosTie == 0) zerosTie = Sign(static_cast<std::ptrdiff_t>(zerosA) - static_cast<std::ptrdiff_t>(zerosB));
      continue;
    }
    const char16_t x = Folded(a[i]), y = Folded(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  const bool restA = i < a.size(), restB = j < b.size();
  if (restA != restB) return restA ? 1 : -1;
  return zerosTie;
}
