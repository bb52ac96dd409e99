// System faces found by query, kept for the life of the process: reading a
// Chinese collection (tens of megabytes) and trying the platform's subsetter
// on it once serves every document converted after it. Safe to call from
// several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fonts.h"

struct SystemFace {
  std::shared_ptr<const std::string> bytes;  // the whole file
  std::uint32_t faceIndex = 0;
  std::u16string name;
  bool bold = false, italic = false;
  bool subsettable = false;  // the platform's subsetter takes this face
};

// The face the system answers `query` with, or null when it has none. The
// same face (file and index) found by two queries is one object.
std::shared_ptr<const SystemFace> FindSystemFace(const platform::SystemFontQuery& query);
