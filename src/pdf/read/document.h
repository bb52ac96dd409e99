// One source PDF: its bytes (mapped from the file where the system allows,
// in memory otherwise), its cross-reference table, its trailer, and the
// caches filled while objects are resolved. The state is the document's own;
// callers open, resolve and recover through the operations below.
//
// Nothing here fails loudly. Open returns an OpenFailure code
// (pdf/log/failure_codes.h); every object that cannot be read resolves to a
// Null value (cached like any other answer). A document is used by one thread
// at a time: even GetObject mutates the caches. The bounds named below
// (kMaxPrevDepth, ...) are those of pdf/read/limits.h.
//
// The implementation, one concern a file: document_load.cpp (Open, the
// startxref search, classic sections), document_xref_stream.cpp (stream
// sections), document_parse.cpp (an object at a file offset),
// document_resolve.cpp (GetObject and the caches), document_object_stream.cpp
// (objects inside object streams), document_recovery.cpp (the rebuild by
// scan), document_decryption.cpp (the security handler).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/log/failure_codes.h"
#include "pdf/read/object.h"
#include "pdf/read/security_handler.h"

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

// What Open returns: true when the document opened; otherwise `failure`
// says why.
struct OpenResult {
  OpenFailure failure = OpenFailure::None;
  explicit operator bool() const { return failure == OpenFailure::None; }
};

class PdfDocument {
 public:
  // How Open got its table when the file's own cross-reference data could
  // not be followed (the merger names it in its diagnostics).
  enum class Recovery {
    None,          // the table is the file's own
    Rebuilt,       // built by scan; RecoveryReason says why
    ChainPatched,  // the sections before a broken Prev, completed by scan
  };

  PdfDocument() = default;

  // A document over `bytes` whose table is `table`, taken as it is: nothing
  // is loaded or checked, the trailer is Null and nothing is decrypted. Every
  // operation below works on it as on an opened document; tests use it to
  // show resolution and recovery on a table of their own making.
  PdfDocument(std::string bytes, XrefTable table);

  // --- Opening --------------------------------------------------------------

  // Reads the file and loads it as OpenFromBytes does. Failures: CannotOpen;
  // InvalidSize (also for empty files and files of kSourceSizeLimit bytes,
  // 4 GiB, or more); Unreadable; NotPdf; NoStartxref; BrokenXref; for an
  // /Encrypt, in the trailer or in a trailer the scan met, that the empty
  // user password does not open: NeedsPassword (the standard security
  // handler: Unlock may still open it), PublicKey, or Encrypted (another
  // handler or method). Files the handler opens are decrypted object by
  // object as they are read. After such a refusal the table and the trailer
  // stay loaded; after the
  // other failures past the read, the bytes are held (RebuildXrefByScan can
  // still work on them). Call once per document.
  //
  // Damage is recovered rather than refused: the header may start anywhere
  // in the first kHeaderSearchWindow bytes (offsets then count from it when
  // the table says so); when the last startxref has no usable number, or
  // objects follow it, or its section cannot be read, the table is rebuilt
  // by scan (TableRecovery Rebuilt, RecoveryReason the failure Open would
  // have returned); a Prev chain that breaks keeps the sections read and the
  // scan adds the numbers they lack (ChainPatched, BrokenXref). The failures
  // above remain for files in which the scan finds nothing (NotPdf also for
  // a file without a header whose scan finds no catalog), and for
  // encryption (RefusedAsEncrypted).
  OpenResult Open(const std::u16string& path);

  // Open, reading the file into the caller's `buffer` and then taking that
  // buffer over: memory handed back by an earlier document's ReleaseData is
  // reused, so a run over many sources of similar size keeps one block
  // instead of paging in a fresh one for each. The results are Open's.
  // Afterwards `buffer`'s contents are unspecified; only its memory is worth
  // keeping.
  OpenResult Open(const std::u16string& path, std::string& buffer);

  // Loads a document from bytes already in memory (tests, fuzzing); the same
  // checks as Open after its read. Empty bytes give InvalidSize.
  OpenResult OpenFromBytes(std::string bytes);
  // OpenFromBytes over bytes somebody else holds: they are shared, not copied.
  OpenResult OpenFromBytes(std::shared_ptr<const std::string> bytes);

  // After Open refused the file with NeedsPassword: sets the security handler
  // up with `password`, as the user's or the owner's. True when it opens the
  // file, which then reads on as if Open had succeeded; false leaves it
  // refused. Only the file key is kept.
  bool Unlock(std::u16string_view password);

  // Moves the file's bytes out (for the next document's Open to read into),
  // when no value read from it still shares them (an empty string then).
  // The document is finished with: afterwards it holds no bytes, and only its
  // destruction is meaningful.
  std::string ReleaseData() { return data_.Release(); }

  // --- What Open found ------------------------------------------------------

  // The document's bytes (empty before a successful read).
  const DocumentBytes& Bytes() const { return data_; }
  // The cross-reference table, ascending by number.
  const XrefTable& Xref() const { return xref_; }
  // Null until a trailer dictionary is met.
  const PdfObject& Trailer() const { return trailer_; }
  Recovery TableRecovery() const { return recovery_; }
  // The failure Open would have returned without the rebuild (None when the
  // table is the file's own).
  OpenFailure RecoveryReason() const { return recoveryReason_; }
  // The object whose table entry pointed at another object's header, or at
  // no header, making GetObject rebuild the table (0: no such rebuild).
  std::int32_t HeaderMismatchObject() const { return headerMismatchObject_; }

  // --- Resolving ------------------------------------------------------------

  // The object cache keeps at most `bytes` of answers (0: the bound of
  // pdf/read/limits.h, kObjectCacheSlack + kObjectCacheBytesPerFileByte x the
  // file's size). Tests lower it so that a small file outgrows the cache.
  void SetObjectCacheBound(std::uint64_t bytes) { objectCacheBound_ = bytes; }

  // Reads the indirect object whose 'N G obj' header starts at `offset` (the
  // numbers are not checked against anything); a dictionary followed by
  // "stream" becomes a Stream with its raw bytes, decrypted when the file is.
  // `headerNumber`, when given, receives the object number of the header.
  // False (object unspecified) when nothing parsable is there.
  bool ParseObjectAt(std::int64_t offset, PdfObject& object, std::int32_t* headerNumber = nullptr);

  // A copy of object `num`, Null when it has no entry or cannot be read; the
  // answer is cached. When a table read from the file points the number at
  // another object's header, or at none, the table is rebuilt by scan (once
  // per document, by the outermost request; HeaderMismatchObject names the
  // number) and the number resolved again. A request for a number that is
  // still being resolved (a container or indirect Length leading back), or
  // one nested more than kMaxResolveNesting resolutions deep, yields Null for
  // the inner request without caching it; the outer request completes.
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

  // True when the answer for `num` is in the object cache.
  bool IsCached(std::int32_t num) const { return objectCache_.count(num) != 0; }

  // The decoded data of object stream `num`, as the resolution of the objects
  // inside it decoded it; null while it has not been decoded (or since it
  // was released to keep another).
  const std::string* DecodedObjectStream(std::int32_t num) const;

  // Object streams refused since the load because their data would pass the
  // bounds of pdf/read/limits.h: the objects inside them read as Null.
  std::uint32_t ObjectStreamsRefused() const { return objectStreamsRefused_; }

  // --- Recovery -------------------------------------------------------------

  // The one place that decides that a file is refused as encrypted: its
  // trailer has /Encrypt, or a rebuild's scan met a trailer or a
  // cross-reference stream with /Encrypt, and the standard security handler
  // has not opened it.
  bool RefusedAsEncrypted() const;
  // The refusal's code: NeedsPassword, PublicKey or Encrypted; None when
  // the file is not refused as encrypted.
  OpenFailure EncryptionRefusal() const;

  // Replaces the table with one built from the 'N G obj' headers of the file
  // (the last definition of a number wins, so an incremental update shows
  // its edits; headers inside stream data are not taken) plus the contents
  // of every readable object stream, and empties both caches. The trailer
  // becomes the last trailer dictionary or cross-reference stream of the
  // file that has a /Root; without one the trailer is kept. False, leaving
  // everything as it was, when no header parses.
  bool RebuildXrefByScan();

  // The lowest object number whose object is a Dictionary with /Type /Catalog
  // (first Type entry), 0 if none.
  std::int32_t FindCatalogByScan();

  // Appends, ascending, every object number whose object is a Dictionary with
  // /Type /Page (first Type entry). `pages` is not cleared.
  void FindPageObjectsByScan(std::vector<std::int32_t>& pages);

 private:
  // --- Loading (document_load.cpp, document_xref_stream.cpp) ---
  OpenFailure LoadFromData();
  // Open's way out when the file's cross-reference data cannot be used.
  OpenFailure RebuildOnOpen(OpenFailure failure);
  // Open's last step: the encryption refusal.
  OpenFailure FinishOpen();
  // Loads the section at `offset` and every older one reached through Prev
  // into `table` (entries already present win). False when any section of the
  // chain fails, when the chain is deeper than kMaxPrevDepth Prev steps, or on
  // a cycle.
  bool LoadXrefSection(std::int64_t offset, XrefTable& table, std::int32_t depth);
  bool LoadClassicSection(std::uint64_t pos, XrefTable& table, std::int32_t depth);
  bool LoadStreamSection(std::int64_t offset, XrefTable& table, std::int32_t depth);
  bool FollowPrev(const PdfObject& dictionary, XrefTable& table, std::int32_t depth);
  // Decodes a cross-reference stream under every predictor and row-width
  // reading, keeping the one whose entries best point at 'N G obj' headers of
  // the file. Writes the "[dbg] xref候选"/"[dbg] xref选用" debug lines. Empty
  // when no reading holds every entry.
  std::string DecodeXrefStream(const PdfObject& stream, std::int32_t w0, std::int32_t w1,
                               std::int32_t w2, const XrefRanges& ranges);
  // Cuts the counts of `ranges` to the rows this load may still read
  // (kFileBytesPerXrefRow, pdf/read/limits.h), logging when it cuts.
  void ClampXrefRows(XrefRanges& ranges);
  void KeepTrailer(const PdfObject& dictionary);

  // --- Parsing (document_parse.cpp) ---
  // ParseObjectAt; without `copyStreamData` a stream's bytes are located
  // but not copied (the rebuild scan only needs to know the object parses).
  // `headerNumber`, when given, receives the object number of the header;
  // `end`, when given and the object is a Stream, where its data ends.
  bool ParseIndirectAt(std::int64_t offset, PdfObject& object, bool copyStreamData,
                       std::int32_t* headerNumber = nullptr, std::int64_t* end = nullptr);
  // True when "endstream" follows `at` after white space.
  bool EndstreamFollows(std::int64_t at) const;
  // First "endstream" at or after `from`, -1 if none.
  std::int64_t FindEndstream(std::int64_t from);
  // True once the parsing done for this document exceeds kParseBudgetFactor
  // times the bytes it could legitimately need to read (the file plus the
  // decoded object streams) plus kParseBudgetSlack; a rebuild starts a fresh
  // budget. Beyond the budget, further objects read as Null.
  bool OverParseBudget() const;

  // --- Resolving (document_resolve.cpp, document_object_stream.cpp) ---
  PdfObject ReadFromObjectStream(std::int32_t num, const XrefEntry& entry);
  void NoteHeaderMismatch(std::int32_t num);
  void ResetCaches();
  // About what a value takes in memory: the records and the text they hold.
  static std::uint64_t ApproximateBytes(const PdfObject& value);

  // --- Recovery (document_recovery.cpp) ---
  // The table from a header scan of the file's bytes [from, to), and the
  // trailer candidates met on the way (cross-reference streams), into
  // `trailers`.
  XrefTable ScanObjectHeaders(std::vector<std::pair<std::int64_t, PdfObject>>& trailers, std::size_t from = 0,
                              std::size_t to = std::string_view::npos);
  // Adds the objects of the object streams among `numbers` that the table
  // lacks.
  void AddObjectStreamContents(const std::vector<std::int32_t>& numbers);
  // Installs the scan's table: replacing the table, or (`replace` false)
  // adding only the numbers it lacks. Then the object streams' contents and
  // the trailer. False when the scan found nothing.
  bool InstallScan(bool replace);
  // GetObject found an entry pointing at the wrong header: rebuild once.
  void RebuildForHeaderMismatch(std::int32_t num);

  // --- Decryption (document_decryption.cpp) ---
  // Sets the security handler up when the trailer has /Encrypt; false when
  // it cannot open the file. Empties both caches.
  bool SetUpDecryption(std::u16string_view password = u"");
  // True when the file can be read on: not encrypted, or the security handler
  // is open (set up here when it was not yet, as after a rebuild found the
  // /Encrypt). An encrypted file is never read on without its keys: its
  // objects would come out as garbage.
  bool DecryptionReady();
  // Decrypts an object just parsed from `offset` with the key of the object
  // its header names; nothing when the file is not encrypted or the object
  // is the /Encrypt dictionary.
  void DecryptParsed(std::int64_t offset, PdfObject& object);

  // --- Object streams (document_object_stream.cpp) ---
  // The decoded data of object stream `num` (its stream object `container`),
  // kept in streamCache_ within the bound of limits.h; null when refused.
  // Valid until the next call.
  const std::string* ObjectStreamData(std::int32_t num, const PdfObject& container);
  // The most one decoded object stream, and all those kept, may take.
  std::uint64_t ObjectStreamBound() const;
  // The offsets of the objects of object stream `num` from `first`, read
  // from its header once (and kept in objectStreamHeaders_).
  const std::vector<double>& ObjectStreamOffsets(std::int32_t num, const std::string& decoded,
                                                 std::int32_t n, std::int64_t first);
  // The object at `offset` from `first` in decoded object-stream data; Null
  // when it lies outside, does not parse or the parse budget is spent.
  PdfObject ParseObjectStreamMember(const std::string& decoded, std::int64_t first, double offset);
  // Decoded data above kObjectStreamKeepBytes is not kept: every object of
  // the stream that the table still places there (and not yet cached) is
  // parsed into objectStreamMembers_ while they stay within the bound, and
  // the data released. `asked` is the object being read, parsed by the caller.
  void ReleaseLargeObjectStream(std::int32_t num, const std::string& decoded, std::int32_t n,
                                std::int64_t first, std::int32_t asked);
  // Drops the decoded data of object stream `num` from streamCache_.
  void ReleaseObjectStreamData(std::int32_t num);

  DocumentBytes data_;                                // the whole file
  XrefTable xref_;                                    // ascending by number
  PdfObject trailer_;                                 // Null until a trailer dictionary is met
  std::map<std::int32_t, PdfObject> objectCache_;     // every answer of GetObject, Null included
  std::map<std::int32_t, std::string> streamCache_;   // decoded object streams by number
  std::uint64_t objectCacheBound_ = 0;                // 0: the bound of limits.h
  Recovery recovery_ = Recovery::None;
  OpenFailure recoveryReason_ = OpenFailure::None;
  std::int32_t headerMismatchObject_ = 0;

  std::set<std::int32_t> resolving_;  // numbers whose GetObject is in progress
  bool tableFromScan_ = false;        // the table was built by a scan: entries match their headers
  bool rebuiltForMismatch_ = false;   // the header check has had its one rebuild
  std::int32_t pendingMismatch_ = 0;  // mismatch met inside a nested GetObject
  bool scanFoundEncrypt_ = false;
  bool scanning_ = false;             // InstallScan is resolving the new table
  // Every "endstream" of the file, found in one pass the first time a stream
  // needs the search, so repeated searches stay linear in total.
  std::vector<std::int64_t> endstreams_;
  bool endstreamsIndexed_ = false;
  // Offsets of the header pairs of each object stream read so far (up to the
  // first unreadable pair), so resolving all objects of one stream reads its
  // header once.
  std::map<std::int32_t, std::vector<double>> objectStreamHeaders_;
  // Object streams the object cache had no room for: their dictionaries
  // only (their data is in streamCache_, decoded).
  std::map<std::int32_t, PdfObject> objectStreamsNotKept_;
  // Objects parsed out of a large object stream before its data was
  // released, until GetObject asks for them (their bytes in memberBytes_).
  std::map<std::int32_t, PdfObject> objectStreamMembers_;
  std::uint64_t memberBytes_ = 0;
  std::uint64_t xrefRowsLeft_ = 0;  // rows the stream sections of this load may still read
  std::set<std::int64_t> unparsableOffsets_;  // offsets whose object failed to parse
  // The object cache holds at most its bound in bytes (SetObjectCacheBound);
  // answers beyond it are not kept, and their numbers are read again,
  // outside the parse budget, when asked again.
  std::uint64_t cachedBytes_ = 0;
  std::set<std::int32_t> answeredUncached_;
  bool reanswering_ = false;  // inside such a repeated reading
  std::uint64_t parsedBytes_ = 0;   // bytes walked by object parses so far
  std::uint64_t decodedBytes_ = 0;  // bytes of object streams decoded so far
  std::uint64_t streamCacheBytes_ = 0;      // bytes of the decoded streams kept
  std::set<std::int32_t> refusedObjectStreams_;  // refused since the caches were emptied
  std::uint32_t objectStreamsRefused_ = 0;
  SecurityHandler security_;          // open when the file is encrypted
  SecurityHandler::Access access_ = SecurityHandler::Access::Opened;  // of the last set-up
  std::int32_t encryptObject_ = 0;    // number of an indirect /Encrypt, never decrypted
};
