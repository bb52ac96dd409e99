// The re-encoding road's data: an image drawn upright on opaque white and its
// rows compressed by our own deflater (PNG row filters, zlib).
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging.h"

// Draws the selected page of `image` onto a white RGB canvas, turned as
// `orientation` says (ImageInfo's numbering), and hands out the canvas's size
// and its rows as zlib data of PNG-filtered 8-bit RGB rows. False when the
// image reports a size of 0 or less, or the canvas cannot be made, drawn or
// compressed.
bool RedrawOnWhite(const platform::DecodedImage& image, int orientation, std::uint32_t& width,
                   std::uint32_t& height, std::string& rows);
