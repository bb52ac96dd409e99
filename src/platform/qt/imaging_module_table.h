// What the Qt imaging module (libtolvex_imaging_qt.so) hands to the program
// that loads it: every call of the imaging seam over opaque handles. The
// module holds the Qt backend's own copy of the seam's classes (imaging_qt.cpp,
// hidden inside it); the program's copy (imaging_loader.cpp) forwards to this
// table, so that Qt and libexif are loaded only when an image is opened.
//
// Program and module are built together from one tree, with one compiler and
// one C++ library, so C++ types cross the boundary as they are. A call added
// to the seam gets a member here (appended), a line in each of the two files
// and a new kImagingModuleVersion; the size check catches a member added
// without the version, and either refuses a stale module left beside a newer
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/imaging.h"

namespace platform {

inline constexpr int kImagingModuleVersion = 5;
inline constexpr char kImagingModuleFile[] = "libtolvex_imaging_qt.so";
inline constexpr char kImagingModuleEntry[] = "TolvexImagingModule";

struct ImagingModuleTable {
  std::size_t size;  // sizeof(ImagingModuleTable) as the module was built
  int version;
  // A new opened image with its info in `info`, or null when DecodedImage::Open fails.
  void* (*openImage)(const std::u16string& path, ImageInfo& info);
  void (*closeImage)(void* image);
  // DecodedImage::SelectPage; `info` is then what the image's info() gives.
  bool (*selectPage)(void* image, std::uint32_t index, ImageInfo& info);
  // A new canvas with the image drawn as DrawOnWhiteCanvas draws it, or null.
  void* (*drawOnWhite)(void* image, int orientation);
  void (*freeCanvas)(void* canvas);
  bool (*readCanvasRows)(const void* canvas, std::uint32_t& width, std::uint32_t& height,
                         const std::function<void(const std::uint8_t* rgb)>& row);
  // ImagingShutdown: called only when the module was loaded.
  void (*shutdown)();
  bool (*encodeRgbJpeg)(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality,
                        std::string& jpeg);
};

using ImagingModuleEntry = const ImagingModuleTable* (*)();

}  // namespace platform
