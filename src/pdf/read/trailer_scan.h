// Trailer dictionaries found by searching the raw bytes, for files whose
// cross-reference data cannot be followed to them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/read/object.h"

// At most this many trailer keywords are read, counting from the end of the
// file, and each dictionary is read from at most kTrailerScanBytes bytes: a
// real file has one trailer per update and each is small, while a crafted
// file of endless "trailer<<" must not make the search quadratic.
inline constexpr std::size_t kMaxScannedTrailers = 64;
inline constexpr std::size_t kTrailerScanBytes = 64 * 1024;

struct FoundTrailer {
  std::int64_t offset = 0;  // where the dictionary starts
  PdfObject dictionary;
};

// Every "trailer" keyword followed by a dictionary (read leniently), the last
// kMaxScannedTrailers of them, in file order.
std::vector<FoundTrailer> FindTrailersByScan(std::string_view data);
