/*
 * Writes the cross-reference stream that ends a file, turning a list of object offsets into packed
 * seven-byte entries. The free entries are linked first, then all entries are laid out in object
 * order, compressed, and wrapped in the stream object. `offsets` must hold number - 1 values,
 * because /Size is number + 1 and no /Index is written.
 */
#include "pdf/merge/cross_reference_stream.h"

#include <zlib.h>

#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/serializer.h"

namespace {

// /W [1 4 2]: a file is at most 4 GiB, so an offset fits in four bytes.
void AppendEntry(std::string& out, unsigned type, std::uint64_t field, unsigned generation) {
  out.push_back(static_cast<char>(type));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((field >> shift) & 0xFF));
  out.push_back(static_cast<char>((generation >> 8) & 0xFF));
  out.push_back(static_cast<char>(generation & 0xFF));
}

}  // namespace

void AppendCrossReferenceStream(std::string& out, std::int64_t number, const std::vector<std::uint64_t>& offsets,
                                std::int64_t info, std::uint64_t at) {
  std::vector<std::uint64_t> all = offsets;
  all.push_back(at);  // the stream itself
  // The free entry after object i (1-based), 0 for the last.
  std::vector<std::uint64_t> nextFree(all.size() + 1, 0);
  std::uint64_t next = 0;
  // Walking backwards means the next free number is already known at each step. If objects 2 and 4
  // of 5 are shared, entry 0 links to 2, 2 to 4, and 4 back to 0.
  for (std::size_t i = all.size(); i > 0; --i) {
    nextFree[i] = next;
    if (all[i - 1] == kSharedObjectOffset) next = i;
  }
  nextFree[0] = next;
  std::string entries;
  entries.reserve((all.size() + 1) * 7);
  // Entry 0 heads the free list and by the PDF format carries generation 65535.
  AppendEntry(entries, 0, nextFree[0], 65535);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == kSharedObjectOffset) {
      AppendEntry(entries, 0, nextFree[i + 1], 1);
    } else {
      AppendEntry(entries, 1, all[i], 0);
    }
  }
  // compressBound gives the largest possible result, so compress2 has enough room; it then sets
  // packedSize to the bytes really used.
  uLongf packedSize = compressBound(static_cast<uLong>(entries.size()));
  std::string packed(packedSize, '\0');
  const bool deflated = compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                                  reinterpret_cast<const Bytef*>(entries.data()), static_cast<uLong>(entries.size()),
                                  Z_BEST_COMPRESSION) == Z_OK;
  if (deflated) {
    packed.resize(packedSize);
  } else {
    packed = entries;  // written as it is
  }
  AppendDecimal(out, number);
  out.append(" 0 obj\n<</Type /XRef /Size ");
  AppendDecimal(out, number + 1);
  out.append(" /W [1 4 2] /Root 1 0 R /Info ");
  AppendDecimal(out, info);
  out.append(deflated ? " 0 R /Filter /FlateDecode /Length " : " 0 R /Length ");
  AppendDecimal(out, static_cast<std::int64_t>(packed.size()));
  out.append(" >>\nstream\n");
  out.append(packed);
  out.append("\nendstream\nendobj\nstartxref\n");
  AppendDecimal(out, static_cast<std::int64_t>(at));
  out.append("\n%%EOF\n");
}
