// One source PDF held entirely in memory: its bytes, its cross-reference
// table, its trailer, and the caches filled while objects are resolved.
//
// Nothing here fails loudly. Open reports a fixed Chinese reason in `error`;
// every object that cannot be read resolves to a Null value (cached like any
// other answer). A document is used by one thread at a time: even GetObject
// mutates the caches. The bounds named below (kMaxPrevDepth, ...) are those of
// pdf/read/limits.h.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/read/object.h"

// <windows.h> maps GetObject to GetObjectW; the member keeps its own name
// (and a forwarder below catches calls renamed by a later <windows.h>).
#ifdef GetObject
#undef GetObject
#endif

struct XrefEntry {
  // 1: object at byte `offset` of the file, generation `gen`.
  // 2: object inside object stream number `offset`, at index `gen` (0-based).
  // Free entries are never stored.
  std::int32_t type = 0;
  std::int64_t offset = 0;
  std::int32_t gen = 0;
};

using XrefTable = std::map<std::int32_t, XrefEntry>;

// (first object number, count) pairs of a cross-reference stream's Index.
using XrefRanges = std::vector<std::pair<std::int32_t, std::int32_t>>;

class PdfDocument {
 public:
  std::string data;                                  // the whole file
  XrefTable xref;                                    // ascending by number
  std::map<std::int32_t, PdfObject> objectCache;     // every answer of GetObject, Null included
  std::map<std::int32_t, std::string> streamCache;   // decoded object streams by number
  PdfObject trailer;                                 // Null until a trailer dictionary is met
  std::u16string error;                              // reason of the last failed Open

  // Reads the file and loads it as OpenFromBytes does. On false `error` holds
  // one of: "无法打开文件", "文件大小无效" (also for empty files and files of
  // kSourceSizeLimit bytes, 4 GiB, or more), "读取失败", "不是PDF文件",
  // "找不到 startxref", "xref 解析失败", "加密PDF不支持". After an encrypted
  // refusal `xref` and `trailer` stay loaded; after the other failures past
  // the read, `data` holds the file (RebuildXrefByScan can still work on it).
  // Call once per document.
  bool Open(const std::u16string& path);

  // Open, reading the file into the caller's `buffer` and then taking that
  // buffer over as `data`: memory handed back by an earlier document's
  // ReleaseData is reused, so a run over many sources of similar size keeps
  // one block instead of paging in a fresh one for each. The results and
  // reasons are Open's. Afterwards `buffer`'s contents are unspecified; only
  // its memory is worth keeping.
  bool Open(const std::u16string& path, std::string& buffer);

  // Loads a document from bytes already in memory (tests, fuzzing); the same
  // checks as Open after its read. Empty bytes give "文件大小无效".
  bool OpenFromBytes(std::string bytes);

  // Moves the file's bytes out (for the next document's Open to read into).
  // The document is finished with: afterwards it holds no bytes, and only its
  // destruction is meaningful.
  std::string ReleaseData() { return std::move(data); }

  // Loads the section at `offset` and every older one reached through Prev
  // into `table` (entries already present win). False when any section of the
  // chain fails, when the chain is deeper than kMaxPrevDepth Prev steps, or on
  // a cycle.
  bool LoadXrefSection(std::int64_t offset, XrefTable& table, std::int32_t depth);

  // Decodes a cross-reference stream under every predictor and row-width
  // reading, keeping the one whose entries best point at 'N G obj' headers of
  // the file. Writes the "[dbg] xref候选"/"[dbg] xref选用" debug lines. Empty
  // when no reading holds every entry.
  std::string DecodeXrefStream(const PdfObject& stream, std::int32_t w0, std::int32_t w1,
                               std::int32_t w2, const XrefRanges& ranges);

  // Reads the indirect object whose 'N G obj' header starts at `offset` (the
  // numbers are not checked against anything); a dictionary followed by
  // "stream" becomes a Stream with its raw bytes. False (object unspecified)
  // when nothing parsable is there.
  bool ParseObjectAt(std::int64_t offset, PdfObject& object);

  // A copy of object `num`, Null when it has no entry or cannot be read; the
  // answer is cached. A request for a number that is still being resolved
  // (a container or indirect Length leading back), or one nested more than
  // kMaxResolveNesting resolutions deep, yields Null for the inner request
  // without caching it; the outer request completes.
  PdfObject GetObject(std::int32_t num);
#ifdef _WIN32
  // <windows.h> included after this header renames calls of GetObject to
  // GetObjectW; they land here.
  PdfObject GetObjectW(std::int32_t num) { return GetObject(num); }
#endif

  // The value GetObject(num) gives, for a caller that meets each object once
  // and keeps it (the merger's import). An object stored at a file offset
  // that is not cached yet is parsed straight into the returned value and
  // not cached: for the images and content streams that make up most of a
  // file this saves one copy of all their bytes, and the cache never holds a
  // second copy of the source. Any other object (already cached, inside an
  // object stream, absent) is GetObject's answer, cached as usual.
  PdfObject TakeObjectForImport(std::int32_t num);

  // Follows references from `depth` while depth < kMaxReferenceSteps: callers
  // pass the result of one GetObject with depth 1, so at most
  // kMaxReferenceSteps references are followed in all. A value still a
  // Reference at that depth is returned as that Reference.
  PdfObject ResolveDeep(const PdfObject& value, std::int32_t depth);

  bool IsCached(std::int32_t num) const { return objectCache.count(num) != 0; }

  // Replaces `xref` with a table built from the 'N G obj' headers of the file
  // (earliest occurrence wins) plus the contents of every readable object
  // stream, and empties both caches. False, leaving everything as it was,
  // when no header parses. The trailer is kept.
  bool RebuildXrefByScan();

  // The lowest object number whose object is a Dictionary with /Type /Catalog
  // (first Type entry), 0 if none.
  std::int32_t FindCatalogByScan();

  // Appends, ascending, every object number whose object is a Dictionary with
  // /Type /Page (first Type entry). `pages` is not cleared.
  void FindPageObjectsByScan(std::vector<std::int32_t>& pages);

 private:
  // ParseObjectAt; without `copyStreamData` a stream's bytes are located
  // but not copied (the rebuild scan only needs to know the object parses).
  bool ParseIndirectAt(std::int64_t offset, PdfObject& object, bool copyStreamData);
  bool LoadFromData();
  bool LoadClassicSection(std::uint64_t pos, XrefTable& table, std::int32_t depth);
  bool LoadStreamSection(std::int64_t offset, XrefTable& table, std::int32_t depth);
  bool FollowPrev(const PdfObject& dictionary, XrefTable& table, std::int32_t depth);
  // Cuts the counts of `ranges` to the rows this load may still read
  // (kFileBytesPerXrefRow, pdf/read/limits.h), logging when it cuts.
  void ClampXrefRows(XrefRanges& ranges);
  void KeepTrailer(const PdfObject& dictionary);
  PdfObject ReadFromObjectStream(std::int32_t num, const XrefEntry& entry);
  // First "endstream" at or after `from`, -1 if none.
  std::int64_t FindEndstream(std::int64_t from);
  void ResetCaches();
  // True once the parsing done for this document exceeds kParseBudgetFactor
  // times the bytes it could legitimately need to read (the file plus the
  // decoded object streams) plus kParseBudgetSlack; a rebuild starts a fresh
  // budget. Beyond the budget, further objects read as Null.
  bool OverParseBudget() const;

  std::set<std::int32_t> resolving_;  // numbers whose GetObject is in progress
  // Every "endstream" of the file, found in one pass the first time a stream
  // needs the search, so repeated searches stay linear in total.
  std::vector<std::int64_t> endstreams_;
  bool endstreamsIndexed_ = false;
  // Offsets of the header pairs of each object stream read so far (up to the
  // first unreadable pair), so resolving all objects of one stream reads its
  // header once.
  std::map<std::int32_t, std::vector<double>> objectStreamHeaders_;
  std::uint64_t xrefRowsLeft_ = 0;  // rows the stream sections of this load may still read
  std::set<std::int64_t> unparsableOffsets_;  // offsets whose object failed to parse
  // The object cache holds at most kObjectCacheSlack + kObjectCacheBytesPerFileByte
  // x the file's size (pdf/read/limits.h); answers beyond it are not kept, and
  // their numbers are read again, outside the parse budget, when asked again.
  std::uint64_t cachedBytes_ = 0;
  std::set<std::int32_t> answeredUncached_;
  bool reanswering_ = false;  // inside such a repeated reading
  std::uint64_t parsedBytes_ = 0;   // bytes walked by object parses so far
  std::uint64_t decodedBytes_ = 0;  // bytes of object streams decoded so far
};
