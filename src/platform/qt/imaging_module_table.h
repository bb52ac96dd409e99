// What the Qt imaging module hands to the program that loads it: the imaging
// seam's operations over opaque handles. The module carries its own copy of
// the seam's classes, built over Qt; the program's copy (imaging_loader.cpp)
// forwards to this table, so that Qt is loaded only when an image is opened.
// Both sides are built together from one tree; kImagingModuleVersion guards
// against a stale module beside a newer program.
#pragma once

#include <string>

#include "platform/imaging.h"

namespace platform {

inline constexpr int kImagingModuleVersion = 1;
inline constexpr char kImagingModuleFile[] = "libtolvex_imaging_qt.so";
inline constexpr char kImagingModuleEntry[] = "TolvexImagingModule";

struct ImagingModuleTable {
  int version;
  // A new opened image (its info in `info`), or null when it cannot be opened.
  void* (*openImage)(const std::u16string& path, ImageInfo* info);
  void (*closeImage)(void* image);
  // A new canvas with the image drawn on white, or null.
  void* (*drawOnWhite)(void* image);
  void (*freeCanvas)(void* canvas);
  bool (*encodePng)(void* canvas, std::string& png);
};

using ImagingModuleEntry = const ImagingModuleTable* (*)();

}  // namespace platform
