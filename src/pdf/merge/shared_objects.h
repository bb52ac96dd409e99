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
// An object is known by the SHA-256 digest of its text under its final
// references; a stream's text is its dictionary, whose /Length gives the
// size of its data. The merge keeps these digests of the objects written,
// never their text. Objects of one digest are then compared byte for byte:
// within one source, whose objects are all still held, the whole objects;
// with a stream of a source in front, its data against that stream's bytes
// in the file they are written from, or, when they were not a file's
// (decrypted, in memory), against the SHA-256 digest of its data. So data
// is read twice only where a copy is likely, and hashed only where it came
// from no file. A sample of a stream's first and last bytes keeps most
// streams that differ from being read back whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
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

  // A written object: its number and, for a stream, where its data lies
  // in a source file, or else its data's digest.
  struct Written {
    std::int32_t number = 0;
    std::shared_ptr<const SourceFile> file;
    std::uint64_t offset = 0;
    std::uint64_t sample = 0;  // DataSample of its data, compared before the bytes
    bool hasDataDigest = false;
    ObjectDigest dataDigest{};
  };

  // The objects registered under `digest` (a handful at most: those of one
  // text whose data differ); the caller adds one during its turn.
  std::vector<Written>& Under(const ObjectDigest& digest) { return written_[digest]; }

 private:
  SourceTurns turns_;
  std::unordered_map<ObjectDigest, std::vector<Written>, ObjectDigestHash> written_;
};

// For the objects of one source not yet written (state.numberShift final):
// fills state.writtenAs, sharing them with what the sources in front of it
// registered (waiting for their turn, then ending its own: `index` is its
// place in the merge) and among themselves, and registers its own. Objects
// referred to from outside state.objects (its pages, outline, layers, form,
// structure, attachments, large objects kept as text) are always written.
void ShareIdenticalObjects(PdfMerger& state, SharedObjects& shared, std::size_t index);

// A fingerprint of `data`'s size and its first and last 256 bytes (fonts of
// one family and size differ in the table directory up front): streams of
// different samples differ, equal samples say nothing.
std::uint64_t DataSample(std::string_view data);

// Appends the number of every reference in `value` to `into`.
void NoteReferences(const PdfObject& value, std::vector<std::int32_t>& into);
