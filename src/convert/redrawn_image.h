// The re-encoding road's data: an image drawn upright on opaque white and its
// rows compressed by our own deflater (PNG row filters, zlib).
#pragma once

#include <cstdint>
#include <string>

#include "convert/resample_target.h"
#include "platform/imaging.h"

// A redrawn image as the PDF stores it: 8-bit RGB samples, or, when the
// canvas holds no more than 256 colours, indices into `palette` of 1, 2, 4
// or 8 bits, the fewest that number them all.
struct RedrawnImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool indexed = false;
  int bitsPerComponent = 8;
  std::string palette;  // indexed only: R, G, B a colour, in order of first appearance
  std::string rows;     // zlib data of PNG-filtered rows, or the JPEG file when `jpeg`
  bool jpeg = false;    // resampled to a target and encoded as a baseline JPEG
};

// Draws the selected page of `image` onto a white RGB canvas, turned as
// `orientation` says (ImageInfo's numbering), and compresses the canvas's
// rows into `out`. With a `target` of a non-zero width, a canvas of more than
// 256 colours is scaled to it (area_resampler.h) and encoded as JPEG at its
// quality instead; one of fewer stays indexed and lossless at its own size
// unless the target says otherwise.
// False when the image reports a size of 0 or less, or the canvas cannot be
// made, drawn, compressed or encoded.
bool RedrawOnWhite(const platform::DecodedImage& image, int orientation, RedrawnImage& out,
                   const ResampleTarget& target = {});
