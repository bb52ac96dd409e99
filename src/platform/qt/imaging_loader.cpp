// The imaging seam as the program sees it on Linux: the Qt backend lives in a
// module of its own (libtolvex_imaging_qt.so, beside the executable) that is
// loaded the first time an image is opened. A run that converts no image never
// loads Qt, which is most of what a process costs to start.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

#include "platform/imaging.h"
#include "platform/qt/imaging_module_table.h"

namespace platform {
namespace {

// The folder of the running executable, with a trailing '/'. Only that folder
// is searched: a module found through the library path could be anyone's.
std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

const ImagingModuleTable* LoadModule() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return nullptr;
  // Never unloaded: Qt keeps state that outlives any one image.
  void* module = ::dlopen((folder + kImagingModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  auto entry = reinterpret_cast<ImagingModuleEntry>(::dlsym(module, kImagingModuleEntry));
  const ImagingModuleTable* table = entry ? entry() : nullptr;
  return table && table->version == kImagingModuleVersion ? table : nullptr;
}

// Null when the module is missing or unusable: then no image opens.
const ImagingModuleTable* Module() {
  static std::once_flag once;
  static const ImagingModuleTable* table = nullptr;
  std::call_once(once, [] { table = LoadModule(); });
  return table;
}

}  // namespace

struct DecodedImage::Impl {
  void* image = nullptr;
  ~Impl() { Module()->closeImage(image); }
};

struct RgbCanvas::Impl {
  void* canvas = nullptr;
  ~Impl() { Module()->freeCanvas(canvas); }
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
RgbCanvas::RgbCanvas() = default;
RgbCanvas::~RgbCanvas() = default;

bool ImagingStartup() { return true; }
void ImagingShutdown() {}

bool DecodedImage::Open(const std::u16string& path) {
  impl_.reset();
  info_ = ImageInfo{};
  const ImagingModuleTable* module = Module();
  if (!module) return false;
  ImageInfo info;
  void* image = module->openImage(path, &info);
  if (!image) return false;
  impl_ = std::make_unique<Impl>();
  impl_->image = image;
  info_ = info;
  return true;
}

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas) {
  canvas.impl_.reset();
  if (!image.IsOpen()) return false;
  void* drawn = Module()->drawOnWhite(image.impl()->image);
  if (!drawn) return false;
  canvas.impl_ = std::make_unique<RgbCanvas::Impl>();
  canvas.impl_->canvas = drawn;
  return true;
}

bool EncodeCanvasAsPng(const RgbCanvas& canvas, std::string& png) {
  if (!canvas.impl()) return false;
  return Module()->encodePng(canvas.impl()->canvas, png);
}

}  // namespace platform
