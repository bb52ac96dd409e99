// The density of a JPEG's JFIF segment, read from the header without
// decoding anything: the first statement of resolution both builds ask.
#pragma once

#include <string_view>

// Walks the header the way libjpeg does (stray bytes, FF FF and FF 00 stepped
// over) to the first frame or scan. Units 1 give dots per inch, 2 dots per
// centimetre (turned into dots per inch); units 0 give only an aspect ratio,
// which counts as no resolution. Leaves both values as they are when the data
// is no JPEG or its JFIF segment states no resolution.
void ReadJfifDensity(std::string_view jpeg, double& dpiX, double& dpiY);
