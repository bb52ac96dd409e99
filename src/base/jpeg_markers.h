// The walk over the markers of a JPEG header, without decoding anything. The
// JPEG pass-through reads the frame header with it, the Qt imaging backend the
// JFIF density; each gives its own rules for the bytes that are not segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

struct JpegMarker {
  std::uint32_t code;    // the byte after FF
  std::size_t offset;    // of the FF
  std::uint32_t length;  // the segment's length field as stored, not yet checked
};

struct JpegWalkRules {
  // Bytes that must remain from a position for the walk to look at it (at
  // least 4: the marker and its length field).
  std::size_t window;
  // As libjpeg reads a header: FF FF is a fill byte (one step) and FF 00 a
  // stuffed zero (two steps). Otherwise both are taken for segments.
  bool fillBytes;
};

// Walks from offset 2 (the start-of-image marker itself is not checked).
// Stray bytes are stepped over one at a time and the markers without a
// segment (D8, 01, D0..D7) two at a time. Every other marker is handed to
// `visit` before its length is looked at; `visit` returns false to end the
// walk. A length below 2 then ends the walk; otherwise it goes on after the
// segment. The walk ends, too, where fewer than `window` bytes remain.
void WalkJpegMarkers(std::string_view data, const JpegWalkRules& rules,
                     const std::function<bool(const JpegMarker&)>& visit);

// The big-endian 16-bit value at `offset`; the caller ensures two bytes are there.
std::uint32_t JpegBe16(std::string_view data, std::size_t offset);

// Start of frame: C0..CF except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning).
constexpr bool IsJpegStartOfFrame(std::uint32_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}
