// Reads back what an image stream with /Predictor 15 holds: zlib data of
// PNG-filtered rows, of 8-bit RGB samples or of palette indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Inflates and undoes each row's filter: width x height x 3 bytes, or empty
// when the data does not inflate to exactly the rows or a filter is unknown.
std::vector<std::uint8_t> UnfilterRgbRows(const std::string& zdata, int width, int height);

// The pixels as RGB (width x height x 3 bytes) of a Flate image whose
// dictionary is `imageDict`: /DeviceRGB at 8 bits, or [/Indexed /DeviceRGB
// n <palette>] at 1, 2, 4 or 8 bits an index, looked up in the palette.
// Empty when the rows do not unfilter or an index is past the palette.
std::vector<std::uint8_t> ImageRgbPixels(const std::string& imageDict, const std::string& zdata, int width,
                                         int height);
