// The re-encoding road's data: an image drawn on white, encoded as PNG by the
// imaging backend, and the PNG's compressed rows taken out unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging.h"

// Draws `image` onto an opaque white RGB canvas, encodes it as PNG and hands
// out the IHDR size and the joined IDAT data (zlib data of PNG-filtered rows).
// False when the image reports a size of 0 or less, the canvas or the PNG
// cannot be made, or the PNG is not 8-bit truecolour without interlacing.
bool EncodePngIdat(const platform::DecodedImage& image, std::uint32_t& width,
                   std::uint32_t& height, std::string& idat);
