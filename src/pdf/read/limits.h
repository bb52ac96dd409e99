// Every bound the reader and the merger put on what a file may make them do:
// recursion depths, chain lengths, visit allowances and size caps. Real files
// stay far below each of them; they exist so that a crafted file fails or
// reads as Null instead of exhausting the stack, memory or time. Code and
// tests name these constants rather than repeating their values.
//
// The diagnostic log's line caps sit with the log (pdf/log/diagnostic_log.h),
// which lies below the reader and cannot see this header.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Loading ---------------------------------------------------------------

// A document's bytes must number fewer than this: a 32-bit size cannot hold
// 4 GiB, so larger files are refused (OpenFailure::InvalidSize) rather than
// read as a wrong prefix.
inline constexpr std::uint64_t kSourceSizeLimit = 0xFFFFFFFF;

// Cross-reference sections followed: the startxref one and at most this many
// Prev steps. A longer chain (or a cycle) fails the whole load; the recursion
// of the section loader is bounded by the same number.
inline constexpr std::int32_t kMaxPrevDepth = 20;

// A cross-reference stream can claim any number of rows in a few bytes of
// compressed data, but a table cannot hold more real entries than the file
// has room for (a genuine object costs the file several bytes even packed in
// an object stream). The stream sections of one load together read at most
// one row per kFileBytesPerXrefRow bytes of the file plus kXrefRowSlack; a
// /Size or /Index claiming more is clamped there, with a diagnostic. The
// table, and the decoded data each section needs, stay proportional to the
// file.
inline constexpr std::uint64_t kFileBytesPerXrefRow = 4;
inline constexpr std::uint64_t kXrefRowSlack = 4096;

// --- Parsing ---------------------------------------------------------------

// Arrays and dictionaries nest at most this deep; one more level fails the
// parse, so hostile input cannot exhaust the stack.
inline constexpr int kMaxPdfNesting = 256;

// Object parses of one document may walk at most this many times the bytes
// they could legitimately need (the file plus the decoded object streams),
// plus kParseBudgetSlack; beyond that, further objects read as Null. Objects
// that overlap (strings that never close, many entries into one region)
// cannot then make resolution quadratic. A rebuild starts a fresh budget.
inline constexpr std::uint64_t kParseBudgetFactor = 16;
inline constexpr std::uint64_t kParseBudgetSlack = std::uint64_t{32} << 20;

// One indirect object (at an offset or in an object stream) holds at most
// this many values, nested ones included; a parse that would build more fails
// and the object reads as Null. Each value costs well over a hundred bytes in
// memory, so two bytes of "0 0 0 ..." would otherwise become a tree some
// seventy times the size of the file. Genuine objects hold far fewer (a
// /Kids array listing 100 000 pages holds 100 001 values).
inline constexpr std::uint64_t kMaxValuesPerObject = std::uint64_t{1} << 19;

// --- Resolving -------------------------------------------------------------

// GetObject calls itself for containers of objects inside object streams and
// for indirect stream lengths. Real files need two or three levels; a request
// nested deeper than this yields Null, so a crafted chain through many
// distinct objects cannot exhaust the stack.
inline constexpr std::size_t kMaxResolveNesting = 32;

// The objects GetObject keeps (its cache) take at most about
// kObjectCacheBytesPerFileByte times the file's size plus kObjectCacheSlack
// in memory; an answer beyond that is handed out but not kept, and the same
// number is read again when asked again (with the same result: outside the
// parse budget). Many entries naming one large object cannot then hold a
// copy of it each.
inline constexpr std::uint64_t kObjectCacheBytesPerFileByte = 2;
inline constexpr std::uint64_t kObjectCacheSlack = std::uint64_t{64} << 20;

// ResolveDeep follows at most this many references in a row; a value still a
// Reference after them is returned as that Reference.
inline constexpr std::int32_t kMaxReferenceSteps = 10;

// --- Stream decoding -------------------------------------------------------

// Inflating a stream of r raw bytes may produce at most
// kInflateGrowthLimit x (kInflateBytesPerRawByte x r + kInflateSlackBytes)
// bytes (a first capacity and seven doublings), and never more than
// kMaxInflatedSize; anything beyond counts as a failed inflate. Real streams
// come nowhere near; crafted ones must not exhaust memory.
inline constexpr std::uint64_t kInflateBytesPerRawByte = 4;
inline constexpr std::uint64_t kInflateSlackBytes = 1024;
inline constexpr std::uint64_t kInflateGrowthLimit = 128;
inline constexpr std::uint64_t kMaxInflatedSize = std::uint64_t{1} << 30;

// One decoded object stream may be at most kObjectStreamBytesPerFileByte
// times the size of its file plus kObjectStreamSlack (and kMaxInflatedSize);
// the objects of a larger one read as Null and the document counts the
// refusal. The decoded streams one document keeps take at most that bound
// together: keeping another releases the others first, and a released one is
// decoded again when asked. All decoding of object streams in one load adds
// up to at most kObjectStreamDecodeRounds times the bound; past it, further
// streams are refused the same way. Real object streams are a small part of
// their file; a few kilobytes of crafted data can claim a gigabyte.
inline constexpr std::uint64_t kObjectStreamBytesPerFileByte = 2;
inline constexpr std::uint64_t kObjectStreamSlack = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kObjectStreamDecodeRounds = 64;

// Decoded object-stream data larger than this is not kept once read: its
// objects are parsed at once (as long as the values parsed and not yet asked
// for stay within the bound above) and the bytes released; an object left out
// decodes the stream again when asked. The recovery scan keeps such data only
// while it reads the stream's header.
inline constexpr std::uint64_t kObjectStreamKeepBytes = std::uint64_t{1} << 20;

// What object streams being decoded hold at once in the whole process (the
// sources of a merge load in parallel); a decode waits for its bound's share
// of it (one larger than the whole goes alone).
inline constexpr std::uint64_t kProcessObjectStreamBytes = std::uint64_t{64} << 20;

// --- Merging ---------------------------------------------------------------

// A direct array or dictionary that a /Pages node hands down to its pages
// (a /Resources, say) is imported once and shared by reference when its text
// is longer than this; shorter ones are copied into each page as always.
inline constexpr std::size_t kSharedInheritedValueBytes = 64 * 1024;

// An imported object of more than this many values (nested ones included)
// that finishes before the objects in front of it is kept as its text until
// it is written, not as a tree of values (pdf/merge/early_text.h).
inline constexpr std::size_t kEarlyTextValues = 4096;

// The merged file is refused, before anything is written, when it would be
// larger than this: a 32-bit size cannot describe it, and an input that asks
// for it is hostile (it is checked after each source and before the write).
inline constexpr std::uint64_t kMaxMergedFileBytes = 0xFFFFFFFF;

// Page-tree walks below this many levels contribute nothing.
inline constexpr int kMaxPageTreeDepth = 128;

// One page-tree walk visits at most kPageTreeVisitAllowance nodes plus
// kPageTreeVisitsPerXrefEntry per cross-reference entry: a tree that lists
// shared subtrees again and again (each level doubling the count) ends
// instead of running for ever. Genuine trees have about one node per object.
inline constexpr std::int64_t kPageTreeVisitAllowance = 4096;
inline constexpr std::int64_t kPageTreeVisitsPerXrefEntry = 8;

// A source's name tree of destinations is read at most this many levels
// deep, visiting at most kNameTreeVisitAllowance nodes plus one per
// cross-reference entry; a crafted tree is cut there instead of running away.
inline constexpr int kMaxNameTreeDepth = 64;
inline constexpr std::int64_t kNameTreeVisitAllowance = 4096;

// A source's outline is read at most this many levels deep and this many
// items long; an item met again (a /Next or /First loop, an item below
// itself) ends its branch there.
inline constexpr int kMaxOutlineDepth = 64;
inline constexpr std::size_t kMaxOutlineItems = 1000000;

// A source's page-label and attachment trees are read with the bounds of
// the name tree of destinations above.
