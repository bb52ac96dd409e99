/*
 * Answers font queries from two process-wide maps and asks the platform only on a miss. The first
 * map goes from a query's key to its answer, the second from a face's identity to its one shared
 * object, so different queries that land on the same face share its bytes. Both are touched only
 * under one lock.
 */
#include "ofd/system_faces.h"

#include <map>
#include <mutex>
#include <utility>

#include "base/text.h"

namespace {

// Beyond this many different queries, answers are no longer kept (they are
// still given); documents name few fonts, so this is never reached in use.
constexpr std::size_t kMaxQueries = 64;

std::mutex g_lock;
std::map<std::u16string, std::shared_ptr<const SystemFace>> g_queries;
std::map<std::pair<std::u16string, std::uint32_t>, std::shared_ptr<const SystemFace>> g_faces;

// The family is taken as given, without case folding; family Abc with generic value 0, bold and
// italic, gives Abc|0bi.
std::u16string QueryKey(const platform::SystemFontQuery& query) {
  std::u16string key = query.family;
  key += u'|';
  key += static_cast<char16_t>(u'0' + static_cast<int>(query.generic));
  if (query.chinese) key += u'c';
  if (query.bold) key += u'b';
  if (query.italic) key += u'i';
  return key;
}

}  // namespace

std::shared_ptr<const SystemFace> FindSystemFace(const platform::SystemFontQuery& query) {
  std::lock_guard<std::mutex> lock(g_lock);
  std::u16string key = QueryKey(query);
  auto asked = g_queries.find(key);
  // A stored null is an answer too: a query the system could not meet is not searched again.
  if (asked != g_queries.end()) return asked->second;
  std::shared_ptr<const SystemFace> result;
  platform::SystemFont found;
  if (platform::FindSystemFont(query, found)) {
    // A face is its family, style and file size within a file's index.
    std::u16string faceKey = found.name + (found.bold ? u"|b" : u"|-") + (found.italic ? u"i|" : u"-|") +
                             AsciiToUtf16(std::to_string(found.bytes.size()));
    auto identity = std::make_pair(faceKey, found.faceIndex);
    auto known = g_faces.find(identity);
    if (known != g_faces.end()) {
      result = known->second;
    } else {
      auto face = std::make_shared<SystemFace>();
      face->faceIndex = found.faceIndex;
      face->name = found.name;
      face->bold = found.bold;
      face->italic = found.italic;
      std::string probe;
      std::vector<std::uint16_t> ids;
      face->subsettable = platform::SubsetFont(found.bytes, found.faceIndex, {}, false, probe, ids);
      // The move comes last because the size in the key and the subsetter's trial both still need
      // found.bytes.
      face->bytes = std::make_shared<const std::string>(std::move(found.bytes));
      result = face;
      if (g_faces.size() < kMaxQueries) g_faces[identity] = result;
    }
  }
  if (g_queries.size() < kMaxQueries) g_queries[key] = result;
  return result;
}
