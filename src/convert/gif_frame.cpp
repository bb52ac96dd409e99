#include "convert/gif_frame.h"

#include <vector>

namespace {

std::uint32_t Le16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

// The LZW codes of a frame's sub-blocks, decoded into `out` until it is full.
bool Lzw(std::string_view data, int minimumCodeSize, std::string& out) {
  if (minimumCodeSize < 2 || minimumCodeSize > 8) return false;
  const int clear = 1 << minimumCodeSize, stop = clear + 1;
  std::vector<std::uint16_t> prefix(4096);
  std::vector<std::uint8_t> suffix(4096), stack;
  stack.reserve(4096);
  for (int i = 0; i < clear; ++i) suffix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  int size = minimumCodeSize + 1, next = clear + 2, previous = -1;
  std::uint8_t first = 0;
  std::uint32_t bits = 0;
  int count = 0;
  std::size_t written = 0;
  for (unsigned char byte : data) {
    bits |= static_cast<std::uint32_t>(byte) << count;
    count += 8;
    while (count >= size) {
      const int code = static_cast<int>(bits & ((1u << size) - 1));
      bits >>= size;
      count -= size;
      if (code == clear) {
        size = minimumCodeSize + 1;
        next = clear + 2;
        previous = -1;
        continue;
      }
      if (code == stop) return true;
      int current = code;
      stack.clear();
      if (previous < 0) {
        if (code >= clear) return false;
        first = static_cast<std::uint8_t>(code);
        if (written < out.size()) out[written++] = static_cast<char>(first);
        previous = code;
        continue;
      }
      if (code > next || (code == next && next >= 4096)) return false;
      if (code == next) {
        stack.push_back(first);
        current = previous;
      }
      while (current >= clear) {
        stack.push_back(suffix[static_cast<std::size_t>(current)]);
        current = prefix[static_cast<std::size_t>(current)];
      }
      stack.push_back(static_cast<std::uint8_t>(current));
      first = static_cast<std::uint8_t>(current);
      for (auto it = stack.rbegin(); it != stack.rend() && written < out.size(); ++it) out[written++] = static_cast<char>(*it);
      if (next < 4096) {
        prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(previous);
        suffix[static_cast<std::size_t>(next)] = first;
        ++next;
        if (next == (1 << size) && size < 12) ++size;
      }
      previous = code;
      if (written == out.size()) return true;
    }
  }
  return written > 0;
}

}  // namespace

bool DecodeGifFirstFrame(std::string_view gif, std::uint64_t maxPixels, GifFrame& frame) {
  frame = GifFrame{};
  if (gif.size() < 13 || (gif.substr(0, 6) != "GIF87a" && gif.substr(0, 6) != "GIF89a")) return false;
  frame.width = Le16(gif, 6);
  frame.height = Le16(gif, 8);
  if (frame.width == 0 || frame.height == 0 || std::uint64_t{frame.width} * frame.height > maxPixels) return false;
  const unsigned flags = static_cast<unsigned char>(gif[10]);
  const int background = static_cast<unsigned char>(gif[11]);
  std::size_t at = 13;
  if (flags & 0x80) {
    const std::size_t table = 3u << ((flags & 7) + 1);
    if (gif.size() - at < table) return false;
    frame.palette.assign(gif.substr(at, table));
    at += table;
  }
  int transparent = -1;
  while (at < gif.size()) {
    const unsigned char kind = static_cast<unsigned char>(gif[at++]);
    if (kind == 0x21) {  // an extension: a graphic control one says which index is transparent
      if (at >= gif.size()) return false;
      const unsigned char label = static_cast<unsigned char>(gif[at++]);
      bool firstBlock = true;
      while (at < gif.size()) {
        const std::size_t n = static_cast<unsigned char>(gif[at++]);
        if (n == 0) break;
        if (gif.size() - at < n) return false;
        if (label == 0xF9 && firstBlock && n >= 4 && (gif[at] & 1)) transparent = static_cast<unsigned char>(gif[at + 3]);
        firstBlock = false;
        at += n;
      }
    } else if (kind == 0x2C) {
      if (gif.size() - at < 10) return false;
      const std::uint32_t left = Le16(gif, at), top = Le16(gif, at + 2), w = Le16(gif, at + 4), h = Le16(gif, at + 6);
      const unsigned local = static_cast<unsigned char>(gif[at + 8]);
      at += 9;
      if (local & 0x80) {
        const std::size_t table = 3u << ((local & 7) + 1);
        if (gif.size() - at < table) return false;
        frame.palette.assign(gif.substr(at, table));
        at += table;
      }
      // The frame's own size is bounded as the screen's is: it may claim more.
      if (frame.palette.empty() || at >= gif.size() || w == 0 || h == 0 || std::uint64_t{w} * h > maxPixels) {
        return false;
      }
      const int minimumCodeSize = static_cast<unsigned char>(gif[at++]);
      std::string packed;
      while (at < gif.size()) {
        const std::size_t n = static_cast<unsigned char>(gif[at++]);
        if (n == 0) break;
        if (gif.size() - at < n) return false;
        packed.append(gif.substr(at, n));
        at += n;
      }
      std::string pixels(std::size_t{w} * h, '\0');
      if (!Lzw(packed, minimumCodeSize, pixels)) return false;
      // Interlaced rows come in four passes.
      std::vector<std::uint32_t> rowOf;
      if (local & 0x40) {
        for (std::uint32_t start : {0u, 4u, 2u, 1u}) {
          const std::uint32_t step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
          for (std::uint32_t y = start; y < h; y += step) rowOf.push_back(y);
        }
      } else {
        for (std::uint32_t y = 0; y < h; ++y) rowOf.push_back(y);
      }
      // The screen outside the frame: transparent where the file has such
      // an index, else its background colour.
      const int fill = transparent >= 0 ? transparent : background;
      frame.indices.assign(std::size_t{frame.width} * frame.height, static_cast<char>(fill));
      for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint32_t y = top + rowOf[r];
        if (y >= frame.height) continue;
        for (std::uint32_t x = 0; x < w && left + x < frame.width; ++x) {
          frame.indices[std::size_t{y} * frame.width + left + x] = pixels[std::size_t{r} * w + x];
        }
      }
      frame.transparent = transparent;
      return true;
    } else {
      return false;  // the trailer, or anything unknown, before any frame
    }
  }
  return false;
}
