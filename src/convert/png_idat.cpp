#include "convert/png_idat.h"

#include "convert/png_chunks.h"

bool EncodePngIdat(const platform::DecodedImage& image, std::uint32_t& width,
                   std::uint32_t& height, std::string& idat) {
  // Read as signed 32-bit, as the canvas takes them.
  if (static_cast<std::int32_t>(image.info().width) <= 0 ||
      static_cast<std::int32_t>(image.info().height) <= 0)
    return false;
  platform::RgbCanvas canvas;  // released on every path out
  if (!platform::DrawOnWhiteCanvas(image, canvas)) return false;
  std::string png;
  if (!platform::EncodeCanvasAsPng(canvas, png)) return false;
  return ExtractPngIdat(png, width, height, idat);
}
