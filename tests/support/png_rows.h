// Reads back what an image stream with /Predictor 15 holds: zlib data of
// PNG-filtered 8-bit RGB rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Inflates and undoes each row's filter: width x height x 3 bytes, or empty
// when the data does not inflate to exactly the rows or a filter is unknown.
std::vector<std::uint8_t> UnfilterRgbRows(const std::string& zdata, int width, int height);
