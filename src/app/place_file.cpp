/*
 * Tries candidate names in turn and moves the staged file to the first free one.
 */
#include "app/place_file.h"

#include "base/path.h"
#include "platform/fs.h"

PlaceStatus PlaceFile(const std::u16string& staged, const std::u16string& plainTarget, bool exactTarget,
                      std::u16string& target) {
  const int last = exactTarget ? 1 : kLastNumberedName;
  for (int n = 1; n <= last; ++n) {
    target = PathNumberedName(plainTarget, n);
    if (platform::PathExists(target)) continue;
    switch (platform::MoveFileNoReplace(staged, target)) {
      case platform::MoveStatus::Moved: return PlaceStatus::Placed;
      case platform::MoveStatus::Failed: return PlaceStatus::Failed;
      // The name was taken after the check above; this leaves only the switch, so the next number
      // is tried.
      case platform::MoveStatus::TargetExists: break;
    }
  }
  return PlaceStatus::NameTaken;
}
