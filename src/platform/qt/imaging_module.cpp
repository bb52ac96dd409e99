// The entry of the Qt imaging module: the table of imaging_module_table.h over
// the Qt backend (imaging_qt.cpp, built into the module). Everything else in
// the module is hidden, so its copy of the seam's classes never meets the
// program's.
#include <memory>

#include "platform/imaging.h"
#include "platform/qt/imaging_module_table.h"

namespace platform {
namespace {

void* OpenImage(const std::u16string& path, ImageInfo* info) {
  auto image = std::make_unique<DecodedImage>();
  if (!image->Open(path)) return nullptr;
  *info = image->info();
  return image.release();
}

void CloseImage(void* image) { delete static_cast<DecodedImage*>(image); }

void* DrawOnWhite(void* image) {
  auto canvas = std::make_unique<RgbCanvas>();
  if (!DrawOnWhiteCanvas(*static_cast<const DecodedImage*>(image), *canvas)) return nullptr;
  return canvas.release();
}

void FreeCanvas(void* canvas) { delete static_cast<RgbCanvas*>(canvas); }

bool EncodePng(void* canvas, std::string& png) {
  return EncodeCanvasAsPng(*static_cast<const RgbCanvas*>(canvas), png);
}

constexpr ImagingModuleTable kTable = {kImagingModuleVersion, OpenImage, CloseImage, DrawOnWhite, FreeCanvas,
                                       EncodePng};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::ImagingModuleTable* TolvexImagingModule() {
  return &platform::kTable;
}
