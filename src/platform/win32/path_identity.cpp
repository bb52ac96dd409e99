#include "platform/fs.h"

#include "base/text.h"

namespace platform {

// NTFS and FAT treat a.jpg and A.JPG as one file. Folding A to Z only keeps
// names with other letters apart, which errs on the side of listing both.
std::u16string PathIdentityKey(std::u16string_view path) { return ToLowerAscii(path); }

}  // namespace platform
