#include "platform/fs.h"

namespace platform {

// Linux file systems compare names byte for byte; so does the list.
std::u16string PathIdentityKey(std::u16string_view path) { return std::u16string(path); }

}  // namespace platform
