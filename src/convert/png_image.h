// A PNG file read as its chunks, without inflating anything: what the
// lossless pass-through needs to embed the compressed rows unchanged, and what
// the re-encoding road takes out of the PNG its encoder made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned bitDepth = 0;
  unsigned colourType = 0;   // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  unsigned compression = 0;  // IHDR's compression, filter and interlace methods
  unsigned filter = 0;
  unsigned interlace = 0;
  std::string palette;       // PLTE's data: RGB triples
  bool transparency = false; // a tRNS chunk came before the image data
  double dpiX = 0;           // from pHYs in pixels per metre; 0 without one
  double dpiY = 0;
  std::string idat;          // the data of every IDAT chunk, joined in file order
  // iCCP's profile, inflated; empty without one, or when it does not inflate
  // (or past kMaxIccProfileBytes).
  std::string iccProfile;
  // IEND was reached and every chunk's CRC matched: the file is whole.
  bool intact = false;
};

// Checks the signature and walks the chunks from offset 8 to IEND or the end
// of the buffer (anything after IEND is never looked at). CRCs decide only
// `intact`.
// False when the signature or an IHDR of at least 13 bytes is
// missing, a chunk's data would run past the buffer, or there is no image
// data.
bool ReadPngImage(std::string_view png, PngImage& image);

// Whether the compressed rows can go into a PDF as they are and look exactly
// as the decoded PNG does: a whole file (a damaged one goes to the decoder,
// which says whether it can read it), no alpha channel and no tRNS (nothing to flatten
// onto white), not interlaced (PDF's predictors know no passes), the standard
// compression and filter methods, and a colour type and depth a PDF image
// carries: grey of 1, 2, 4, 8 or 16 bits, RGB of 8 or 16, a palette of 1, 2, 4
// or 8 with 1 to 256 entries.
bool PngPassesThrough(const PngImage& image);
