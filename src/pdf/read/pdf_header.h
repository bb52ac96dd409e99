// Where a file's "%PDF-" header sits, and whether a cross-reference section
// starts at an offset. Files mailed, downloaded or saved by careless tools
// often carry a byte-order mark, white space or a few lines of junk before
// the header; their offsets are then usually counted from the header.
#pragma once

#include <cstdint>
#include <string_view>

// The header is looked for in this many first bytes of a file.
inline constexpr std::int64_t kHeaderSearchWindow = 1024;

// The offset of the first "%PDF-" that begins within the first
// kHeaderSearchWindow bytes, or -1.
std::int64_t FindPdfHeader(std::string_view data);

// True when "xref" or an 'N G obj' header (a cross-reference stream) starts
// exactly at `offset`, not after white space: writers pad before their
// tables, so only the exact start tells which way offsets are counted.
// False outside the data.
bool SectionStartsAt(std::string_view data, std::int64_t offset);
