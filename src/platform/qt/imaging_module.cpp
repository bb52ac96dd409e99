// The entry of the Qt imaging module: the table of imaging_module_table.h over
// the Qt backend built into the module. Everything but the entry is hidden, so
// the module's copy of the seam's classes never meets the program's.
#include "platform/qt/imaging_module_table.h"

#include <memory>

#include "platform/imaging.h"

namespace platform {
namespace {

void* OpenImage(const std::u16string& path, ImageInfo& info) {
  auto image = std::make_unique<DecodedImage>();
  if (!image->Open(path)) return nullptr;
  info = image->info();
  return image.release();
}

void CloseImage(void* image) { delete static_cast<DecodedImage*>(image); }

bool SelectPage(void* handle, std::uint32_t index, ImageInfo& info) {
  auto* image = static_cast<DecodedImage*>(handle);
  const bool selected = image->SelectPage(index);
  info = image->info();
  return selected;
}

void* DrawOnWhite(void* image, int orientation) {
  auto canvas = std::make_unique<RgbCanvas>();
  if (!DrawOnWhiteCanvas(*static_cast<const DecodedImage*>(image), *canvas, orientation)) return nullptr;
  return canvas.release();
}

void FreeCanvas(void* canvas) { delete static_cast<RgbCanvas*>(canvas); }

bool ReadRows(const void* canvas, std::uint32_t& width, std::uint32_t& height,
              const std::function<void(const std::uint8_t* rgb)>& row) {
  return ReadCanvasRows(*static_cast<const RgbCanvas*>(canvas), width, height, row);
}

constexpr ImagingModuleTable kTable = {sizeof(ImagingModuleTable), kImagingModuleVersion, OpenImage, CloseImage,
                                       SelectPage, DrawOnWhite, FreeCanvas, ReadRows, ImagingShutdown,
                                       EncodeRgbJpeg};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::ImagingModuleTable* TolvexImagingModule() {
  return &platform::kTable;
}
