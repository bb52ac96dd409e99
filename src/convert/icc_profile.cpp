/*
 * Reads a few fixed-position fields of an ICC header and returns the channel count, or 0 for a
 * profile not to be embedded.
 */
#include "convert/icc_profile.h"

#include <cstdint>

int IccProfileComponents(std::string_view profile) {
  constexpr std::size_t kHeaderAndTagCount = 132;
  if (profile.size() < kHeaderAndTagCount || profile.size() > kMaxIccProfileBytes) return 0;
  std::uint32_t declared = 0;
  // The size is big-endian: bytes 00 00 02 0C give 524.
  for (int i = 0; i < 4; ++i) declared = declared << 8 | static_cast<unsigned char>(profile[i]);
  if (declared != profile.size() || profile.substr(36, 4) != "acsp") return 0;
  const std::string_view space = profile.substr(16, 4);
  if (space == "GRAY") return 1;
  if (space == "RGB ") return 3;
  if (space == "CMYK") return 4;
  return 0;
}
