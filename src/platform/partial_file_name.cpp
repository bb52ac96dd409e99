/*
 * Names a temporary file in the target's own folder, distinct per process and attempt.
 */
#include "platform/fs.h"

#include "base/format.h"
#include "base/path.h"

namespace platform {

std::u16string PartialFileName(const std::u16string& target, int attempt) {
  return PathJoin(PathDirectory(target), FormatText(u".TolvexPdfTools_%lu_%d.part", ProcessId(), attempt));
}

}  // namespace platform
