// The imaging seam as the program sees it on Linux: the Qt backend lives in a
// module of its own (imaging_module_table.h), loaded the first time an image
// is opened. A run that converts no image never loads Qt or libexif, which
// were most of what starting a process cost. Without a usable module no image
// opens, and each image fails as an unreadable one does.
#include "platform/imaging.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/posix/program_folder.h"
#include "platform/qt/imaging_module_table.h"

namespace platform {
namespace {

// Only places fixed relative to the executable are tried (never the library
// search path, which anyone's environment can point elsewhere): beside it in
// the build folder, lib/tolvex-pdf-tools beside its bin folder when installed.
const ImagingModuleTable* LoadModule() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return nullptr;
  for (const std::string& candidate : {folder + "/" + kImagingModuleFile,
                                       folder + "/../lib/tolvex-pdf-tools/" + kImagingModuleFile}) {
    struct stat st;
    if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Never unloaded: Qt keeps state (its image plugins) that outlives any one image.
    void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    const auto entry = reinterpret_cast<ImagingModuleEntry>(::dlsym(module, kImagingModuleEntry));
    const ImagingModuleTable* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(ImagingModuleTable) || table->version != kImagingModuleVersion) {
      return nullptr;
    }
    return table;
  }
  return nullptr;
}

std::once_flag loadOnce;
// Set once the module is loaded, so that the shutdown can tell without loading it.
std::atomic<const ImagingModuleTable*> loaded{nullptr};

// Null when the module is missing or unusable; loaded once for all threads.
const ImagingModuleTable* Module() {
  std::call_once(loadOnce, [] { loaded.store(LoadModule()); });
  return loaded.load();
}

}  // namespace

// Made only once the module gave a handle, so Module() is never null here.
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

// Nothing to start on Linux; that also keeps a batch without images from
// loading the module. Only a loaded module has anything to stop.
bool ImagingStartup() { return true; }
void ImagingShutdown() {
  if (const ImagingModuleTable* module = loaded.load()) module->shutdown();
}

bool DecodedImage::Open(const std::u16string& path) {
  impl_.reset();
  info_ = ImageInfo{};
  codecMissing_ = false;
  const ImagingModuleTable* module = Module();
  if (!module) return false;
  ImageInfo info;
  void* image = module->openImage(path, info);
  if (!image) return false;
  impl_ = std::make_unique<Impl>();
  impl_->image = image;
  info_ = info;
  return true;
}

bool DecodedImage::SelectPage(std::uint32_t index) {
  if (!impl_) return false;
  return Module()->selectPage(impl_->image, index, info_);
}

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas, int orientation) {
  canvas.impl_.reset();
  if (!image.IsOpen()) return false;
  void* drawn = Module()->drawOnWhite(image.impl()->image, orientation);
  if (!drawn) return false;
  canvas.impl_ = std::make_unique<RgbCanvas::Impl>();
  canvas.impl_->canvas = drawn;
  return true;
}

bool ReadCanvasRows(const RgbCanvas& canvas, std::uint32_t& width, std::uint32_t& height,
                    const std::function<void(const std::uint8_t* rgb)>& row) {
  if (!canvas.impl()) return false;
  return Module()->readCanvasRows(canvas.impl()->canvas, width, height, row);
}

bool EncodeRgbJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality,
                   std::string& jpeg) {
  const ImagingModuleTable* module = Module();
  return module && module->encodeRgbJpeg(rgb, width, height, quality, jpeg);
}

}  // namespace platform
