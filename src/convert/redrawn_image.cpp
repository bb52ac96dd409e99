#include "convert/redrawn_image.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "convert/area_resampler.h"
#include "convert/png_row_deflater.h"
#include "platform/conversion_abort.h"

namespace {

constexpr std::size_t kMaxPaletteColours = 256;
// A cancel is looked for once a band of this many rows has been read.
constexpr std::uint32_t kRowsBetweenChecks = 64;

// The colours of a canvas in order of first appearance, looked up in an
// open-addressed table; Add refuses the colour after the 256th. Scans,
// screenshots and drawings often have a few dozen colours: as palette
// indices their rows are a third (8 bits) to a twenty-fourth (1 bit) of the
// RGB bytes for zlib to work through, and compress smaller.
class PaletteBuilder {
 public:
  // The colour's index; -1 when the palette is full without it.
  int Add(const std::uint8_t* rgb) {
    // Runs of one colour are the rule: the last one is checked first.
    if (rgb[0] == last_[0] && rgb[1] == last_[1] && rgb[2] == last_[2] && lastIndex_ >= 0) return lastIndex_;
    const std::uint32_t key = 0x1000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot] == 0) {
      if (colours_.size() / 3 == kMaxPaletteColours) return -1;
      keys_[slot] = key;
      indices_[slot] = static_cast<std::uint8_t>(colours_.size() / 3);
      colours_.append(reinterpret_cast<const char*>(rgb), 3);
    }
    last_ = {rgb[0], rgb[1], rgb[2]};
    lastIndex_ = indices_[slot];
    return lastIndex_;
  }
  std::size_t size() const { return colours_.size() / 3; }
  std::string& colours() { return colours_; }

 private:
  static constexpr int kSlotBits = 10;  // four slots a colour keeps probes short
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  std::array<std::uint32_t, kSlots> keys_{};  // 0 empty, else 0x1RRGGBB
  std::array<std::uint8_t, kSlots> indices_{};
  std::string colours_;
  std::array<std::uint8_t, 3> last_{};
  int lastIndex_ = -1;  // none looked up yet
};

int BitsForColours(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

// Packs each row of 8-bit indices into `bits` a pixel, leftmost pixel in
// the high bits, and compresses the rows unfiltered.
bool DeflateIndices(const std::vector<std::uint8_t>& indices, std::uint32_t w, std::uint32_t h, int bits,
                    std::string& out) {
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * static_cast<unsigned>(bits) + 7) / 8;
  PngRowDeflater deflater(rowBytes, RowFilter::None);
  std::vector<std::uint8_t> packed(rowBytes);
  const int perByte = 8 / bits;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y) * w;
    if (bits == 8) {
      deflater.AddRow(row);
      continue;
    }
    std::size_t x = 0;
    for (std::size_t b = 0; b < rowBytes; ++b) {
      unsigned byte = 0;
      for (int k = 0; k < perByte; ++k, ++x) byte = (byte << bits) | (x < w ? row[x] : 0u);
      packed[b] = static_cast<std::uint8_t>(byte);
    }
    deflater.AddRow(packed.data());
  }
  return deflater.Finish(out);
}

}  // namespace

bool RedrawOnWhite(const platform::DecodedImage& image, int orientation, RedrawnImage& out,
                   const ResampleTarget& target) {
  // Read as signed 32-bit, as the canvas takes them.
  if (static_cast<std::int32_t>(image.info().width) <= 0 ||
      static_cast<std::int32_t>(image.info().height) <= 0)
    return false;
  platform::RgbCanvas canvas;  // released on every path out
  if (platform::ConversionAbortRequested() || !platform::DrawOnWhiteCanvas(image, canvas, orientation)) return false;
  // Rows read after a cancel are passed over, not looked at.
  bool aborted = platform::ConversionAbortRequested();
  std::uint32_t rowsRead = 0;
  auto abortedNow = [&aborted, &rowsRead] {
    if (!aborted && ++rowsRead % kRowsBetweenChecks == 0) aborted = platform::ConversionAbortRequested();
    return aborted;
  };

  // First pass: palette indices, given up at the 257th colour.
  PaletteBuilder palette;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> above;  // the last row looked up, as RGB
  std::size_t filled = 0;
  const bool resampled = target.width != 0;
  bool fewColours = !resampled || target.keepsFewColours;
  std::uint32_t w = 0, h = 0;
  if (!platform::ReadCanvasRows(canvas, w, h, [&](const std::uint8_t* rgb) {
        if (!fewColours || abortedNow()) return;
        const std::size_t rgbBytes = static_cast<std::size_t>(w) * 3;
        if (indices.empty()) {
          indices.resize(static_cast<std::size_t>(w) * h);
          above.resize(rgbBytes);
        }
        std::uint8_t* row = indices.data() + filled;
        // A row like the one above (most of a page's margins and spacing)
        // takes its indices without a lookup.
        const bool repeated = filled > 0 && std::memcmp(rgb, above.data(), rgbBytes) == 0;
        filled += w;
        if (repeated) {
          std::memcpy(row, row - w, w);
          return;
        }
        std::memcpy(above.data(), rgb, rgbBytes);
        for (std::uint32_t x = 0; x < w; ++x, rgb += 3) {
          const int index = palette.Add(rgb);
          if (index < 0) {
            fewColours = false;
            std::vector<std::uint8_t>().swap(indices);
            return;
          }
          row[x] = static_cast<std::uint8_t>(index);
        }
      }))
    return false;
  if (w == 0 || h == 0 || aborted) return false;
  out = RedrawnImage{};
  out.width = w;
  out.height = h;
  if (fewColours) {
    out.indexed = true;
    out.bitsPerComponent = BitsForColours(palette.size());
    out.palette = std::move(palette.colours());
    return DeflateIndices(indices, w, h, out.bitsPerComponent, out.rows);
  }

  if (resampled && target.width <= w && target.height <= h) {
    AreaResampler resampler(w, h, target.width, target.height);
    if (!platform::ReadCanvasRows(canvas, w, h, [&](const std::uint8_t* rgb) { resampler.AddRow(rgb); }))
      return false;
    out.width = target.width;
    out.height = target.height;
    out.jpeg = true;
    return platform::EncodeRgbJpeg(resampler.result().data(), target.width, target.height, target.jpegQuality,
                                   out.rows);
  }

  // Second pass: the RGB samples themselves.
  PngRowDeflater deflater(static_cast<std::size_t>(w) * 3, RowFilter::RgbUpOrAverage);
  rowsRead = 0;
  if (!platform::ReadCanvasRows(canvas, w, h, [&](const std::uint8_t* rgb) {
        if (!abortedNow()) deflater.AddRow(rgb);
      }))
    return false;
  return !aborted && deflater.Finish(out.rows);
}
