// ICC colour profiles as image files carry them, checked just enough to be
// embedded as an /ICCBased colour space: readers refuse a profile whose
// colour space disagrees with the image's samples.
#pragma once

#include <cstddef>
#include <string_view>

// Larger profiles (device links, big lookup tables) are left out: the image
// then keeps the device colour space it always had.
constexpr std::size_t kMaxIccProfileBytes = std::size_t{4} << 20;

// The samples per pixel the profile's data colour space has: 1 (GRAY), 3
// (RGB) or 4 (CMYK). 0 for any other space, or for bytes that are not a
// profile: shorter than its header and tag count, without the "acsp"
// signature, or a size field other than its length.
int IccProfileComponents(std::string_view profile);
