// The image files of an OFD package as PDF image objects: JPEG and JBIG2 data
// passed through as they are (DCT, JBIG2Decode), PNG rows passed through when
// the PDF can show them unchanged and decoded otherwise (an alpha channel
// becomes a soft mask), uncompressed BMP and the first frame
// of a GIF (its transparent index a soft mask) decoded.
// The format is taken from the bytes, never from the file's name or the
// document's Format attribute.
#pragma once

#include <string>
#include <string_view>

struct OfdPdfImage {
  // The dictionary's entries after "/Type /XObject /Subtype /Image" and
  // before /Length (width, height, colour space, bits, filter, parameters).
  std::string entries;
  std::string data;
  // A soft mask: its entries (as above, grey) and data, or empty.
  std::string maskEntries;
  std::string maskData;
};

// zlib data of `data` at compression `level` (zlib's 0 to 9).
std::string Deflated(std::string_view data, int level);

// False for bytes of no format above, or damaged beyond reading.
bool BuildOfdPdfImage(std::string_view bytes, OfdPdfImage& image);
