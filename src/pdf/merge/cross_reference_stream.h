// The cross-reference section of a merged file in which some objects stand
// for others (shared_objects.h): their numbers are free entries, thousands
// of them when a large file repeats its images page after page, which a
// compressed stream holds in a few bytes where the classic table spends
// twenty each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends object `number`, a /XRef stream for objects 0 to `number` with
// /Root 1 0 R and /Info `info`, then startxref and %%EOF. `offsets` gives the
// offsets of objects 1 to number - 1 (kSharedObjectOffset: free), `at` the
// offset the stream is appended at. The free entries are linked in number
// order from entry 0. The file must say version 1.5 or later.
void AppendCrossReferenceStream(std::string& out, std::int64_t number, const std::vector<std::uint64_t>& offsets,
                                std::int64_t info, std::uint64_t at);
