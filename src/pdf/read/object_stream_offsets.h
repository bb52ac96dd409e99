// Where the objects of an object stream start. The header's offsets are
// trusted while they agree with the objects; when they do not (a writer that
// counted from the wrong place, a header patched by hand), the objects are
// found by reading them one after another from First, as they are stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// `offsets` are the header's offsets, relative to `first`, for indices 0, 1,
// ... of the stream `decoded`. True when every object parses at its offset,
// the next offset in ascending order follows it after white space, and no
// two indices share an offset. Linear in the size of the data.
bool ObjectStreamOffsetsAgree(std::string_view decoded, std::int64_t first,
                              const std::vector<std::int64_t>& offsets);

// The offsets, relative to `first`, of up to `count` objects parsed one after
// another from `first`; shorter when the data ends or an object does not
// parse.
std::vector<std::int64_t> SequentialObjectOffsets(std::string_view decoded, std::int64_t first,
                                                  std::int32_t count);
