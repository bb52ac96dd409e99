#include "support/png_rows.h"

#include <zlib.h>

#include <cstdlib>

std::vector<std::uint8_t> UnfilterRgbRows(const std::string& zdata, int w, int h) {
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(h));
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(zdata.data()),
                 static_cast<uLong>(zdata.size())) != Z_OK ||
      size != raw.size())
    return {};
  std::vector<std::uint8_t> px(row * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t filter = raw[static_cast<std::size_t>(y) * (row + 1)];
    const std::uint8_t* in = &raw[static_cast<std::size_t>(y) * (row + 1) + 1];
    std::uint8_t* cur = &px[static_cast<std::size_t>(y) * row];
    const std::uint8_t* up = y ? cur - row : nullptr;
    for (std::size_t i = 0; i < row; ++i) {
      const int a = i >= 3 ? cur[i - 3] : 0, b = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          const int p0 = a + b - c, pa = std::abs(p0 - a), pb = std::abs(p0 - b), pc = std::abs(p0 - c);
          pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: return {};
      }
      cur[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  return px;
}
