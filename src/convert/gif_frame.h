// The first frame of a GIF file decoded to palette indices on the size of
// its logical screen: what a seal picture of type gif needs (a stamp is one
// still picture; an animation's later frames are not drawn).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct GifFrame {
  std::uint32_t width = 0;   // the logical screen's
  std::uint32_t height = 0;
  std::string palette;       // R, G, B per entry, 1 to 256 entries
  std::string indices;       // one byte per pixel, rows from the top
  int transparent = -1;      // the index shown as transparent, or -1
};

// False for no GIF, a frame without any colour table, more pixels than
// `maxPixels`, or LZW data that does not decode (a frame cut short keeps
// what decoded, as viewers show it).
bool DecodeGifFirstFrame(std::string_view gif, std::uint64_t maxPixels, GifFrame& frame);
