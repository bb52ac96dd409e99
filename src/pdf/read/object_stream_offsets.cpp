#include "pdf/read/object_stream_offsets.h"

#include <algorithm>

#include "pdf/read/lexer.h"
#include "pdf/read/parser.h"

namespace {

// Parses one object at `at`; on success `after` is where the next token
// starts (white space and comments passed).
bool ObjectAt(std::string_view decoded, std::int64_t at, std::int64_t& after) {
  if (at < 0 || at >= static_cast<std::int64_t>(decoded.size())) return false;
  PdfLexer lexer(decoded.substr(static_cast<std::size_t>(at)));
  PdfObject object;
  if (!ParseObject(lexer, object)) return false;
  lexer.SkipWhitespace();
  after = at + static_cast<std::int64_t>(lexer.pos);
  return true;
}

// The position of the first token at or after `at`.
std::int64_t TokenAt(std::string_view decoded, std::int64_t at) {
  PdfLexer lexer(decoded.substr(static_cast<std::size_t>(at)));
  lexer.SkipWhitespace();
  return at + static_cast<std::int64_t>(lexer.pos);
}

}  // namespace

bool ObjectStreamOffsetsAgree(std::string_view decoded, std::int64_t first,
                              const std::vector<std::int64_t>& offsets) {
  const std::int64_t size = static_cast<std::int64_t>(decoded.size());
  if (first < 0 || first > size) return false;
  std::vector<std::int64_t> starts;
  starts.reserve(offsets.size());
  for (std::int64_t offset : offsets) {
    if (offset < 0 || offset >= size - first) return false;
    starts.push_back(TokenAt(decoded, first + offset));
  }
  std::sort(starts.begin(), starts.end());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i + 1 < starts.size() && starts[i + 1] == starts[i]) return false;
    // Each object must fill its stretch exactly: parsing only that stretch
    // keeps the check linear in the data, whatever the offsets claim.
    const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] : size;
    const std::string_view stretch =
        decoded.substr(static_cast<std::size_t>(starts[i]), static_cast<std::size_t>(end - starts[i]));
    std::int64_t after = 0;
    if (!ObjectAt(stretch, 0, after)) return false;
    if (i + 1 < starts.size() && after != end - starts[i]) return false;
  }
  return true;
}

std::vector<std::int64_t> SequentialObjectOffsets(std::string_view decoded, std::int64_t first,
                                                  std::int32_t count) {
  std::vector<std::int64_t> offsets;
  const std::int64_t size = static_cast<std::int64_t>(decoded.size());
  if (first < 0 || first > size) return offsets;
  std::int64_t at = TokenAt(decoded, first);
  while (static_cast<std::int32_t>(offsets.size()) < count && at < size) {
    std::int64_t after = 0;
    if (!ObjectAt(decoded, at, after)) break;
    offsets.push_back(at - first);
    at = after;
  }
  return offsets;
}
