// Identical objects stored once per merge. Twenty copies of one report, or
// letters made from one template, carry the same images, profiles and
// embedded fonts; each would be written once per source. An imported graph
// that reaches no page and holds nothing whose identity matters (a stream with
// its dictionary, and the dictionaries and arrays below it: an image with its
// soft mask, a font with its descriptor, widths and font file) is written
// once: a later graph identical to it after renumbering (same entries, same
// stream bytes as stored) leaves its numbers free, and what referred to it
// names the first. Graphs with cycles are left as they are.
//
// Identity is the SHA-256 digest of an object's text under its final
// references, a stream's data standing in it by the digest of its bytes;
// the merge keeps the digests of the objects written, never their bytes. A
// match within one source, whose objects are all still held, is confirmed
// byte for byte. A match with a stream of a source in front has its data
// compared with that stream's bytes in the file they are written from; the
// rest of such a match (dictionaries, data that came from memory or was
// decrypted) rests on the digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/source_turns.h"

using ObjectDigest = std::array<unsigned char, 32>;

struct ObjectDigestHash {
  std::size_t operator()(const ObjectDigest& digest) const {
    std::size_t value = 0;
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
  }
};

// The digests of the objects written by the sources taken so far, shared by
// the sources collected at once; each source takes its turn in input order,
// so the first copy in the merged file is the one every later copy names.
class SharedObjects {
 public:
  explicit SharedObjects(std::size_t sources) : turns_(sources) {}

  SourceTurns& turns() { return turns_; }

  // A written object: its number and, for a stream whose data is a slice
  // of a source file, where that data lies.
  struct Written {
    std::int32_t number = 0;
    std::shared_ptr<const SourceFile> file;
    std::uint64_t offset = 0;
  };

  // The object registered under `digest`, or `candidate` once registered
  // under it. Only during the caller's turn.
  const Written& FindOrAdd(const ObjectDigest& digest, Written candidate) {
    return written_.try_emplace(digest, std::move(candidate)).first->second;
  }

 private:
  SourceTurns turns_;
  std::unordered_map<ObjectDigest, Written, ObjectDigestHash> written_;
};

// For the objects of one source not yet written (state.numberShift final):
// fills state.writtenAs, sharing them with what the sources in front of it
// registered (waiting for their turn, then ending its own: `index` is its
// place in the merge) and among themselves, and registers its own. Objects
// referred to from outside state.objects (its pages, outline, layers, form,
// structure, attachments, large objects kept as text) are always written.
void ShareIdenticalObjects(PdfMerger& state, SharedObjects& shared, std::size_t index);

// Appends the number of every reference in `value` to `into`.
void NoteReferences(const PdfObject& value, std::vector<std::int32_t>& into);
