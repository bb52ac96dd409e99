// Seal pictures from signature files: any bytes end with a status, never a
// crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ofd/ses_seal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SesSeal seal;
  ReadSesSeal(std::string_view(reinterpret_cast<const char*>(data), size), seal);
  return 0;
}
