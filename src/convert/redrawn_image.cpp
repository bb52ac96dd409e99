#include "convert/redrawn_image.h"

#include <memory>

#include "convert/png_row_deflater.h"

bool RedrawOnWhite(const platform::DecodedImage& image, int orientation, std::uint32_t& width,
                   std::uint32_t& height, std::string& rows) {
  // Read as signed 32-bit, as the canvas takes them.
  if (static_cast<std::int32_t>(image.info().width) <= 0 ||
      static_cast<std::int32_t>(image.info().height) <= 0)
    return false;
  platform::RgbCanvas canvas;  // released on every path out
  if (!platform::DrawOnWhiteCanvas(image, canvas, orientation)) return false;
  std::unique_ptr<PngRowDeflater> deflater;
  std::uint32_t w = 0, h = 0;
  const bool read = platform::ReadCanvasRows(canvas, w, h, [&](const std::uint8_t* rgb) {
    if (!deflater) deflater = std::make_unique<PngRowDeflater>(static_cast<std::size_t>(w) * 3);
    deflater->AddRow(rgb);
  });
  if (!read || !deflater || !deflater->Finish(rows)) return false;
  width = w;
  height = h;
  return true;
}
