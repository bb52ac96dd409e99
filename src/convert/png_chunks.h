// The chunk walk of the re-encoding road: takes the header values and the
// compressed pixel data out of a PNG file held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Checks the signature and walks the chunks from offset 8 to IEND or the end of
// the buffer (anything after IEND is never looked at; CRCs are ignored). True
// only when an IHDR of at least 13 bytes was seen with bit depth 8, colour type
// 2 (truecolour) and no interlacing, and the IDAT data, joined in file order,
// is not empty. A chunk whose data would run past the buffer fails the walk.
bool ExtractPngIdat(std::string_view png, std::uint32_t& width, std::uint32_t& height,
                    std::string& idat);
