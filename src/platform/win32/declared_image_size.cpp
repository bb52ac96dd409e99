/*
 * Copies at most the first 64 KiB of a disk file into memory, closes the file, then tells PNG,
 * GIF, BMP and JPEG apart by their leading bytes and picks the size out of the matching header.
 * The byte helpers index without bounds checks, so the length test of a format has to cover the
 * last byte it reads. Sizes come back as declared, zero included; judging them is left to the
 * caller.
 */
#include "platform/win32/declared_image_size.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "base/jpeg_markers.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

std::uint64_t Be32(std::string_view d, std::size_t at) {
  return std::uint64_t{static_cast<unsigned char>(d[at])} << 24 | std::uint64_t{static_cast<unsigned char>(d[at + 1])} << 16 |
         std::uint64_t{static_cast<unsigned char>(d[at + 2])} << 8 | static_cast<unsigned char>(d[at + 3]);
}

std::uint64_t Le16(std::string_view d, std::size_t at) {
  return std::uint64_t{static_cast<unsigned char>(d[at])} | std::uint64_t{static_cast<unsigned char>(d[at + 1])} << 8;
}

std::int32_t Le32Signed(std::string_view d, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Le16(d, at) | Le16(d, at + 2) << 16));
}

}  // namespace

bool ReadDeclaredImageSize(const std::u16string& path, std::uint64_t& width, std::uint64_t& height) {
  HANDLE file = CreateFileW(WidePtr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string head(64 * 1024, '\0');
  DWORD got = 0;
  // The type is tested first because reading a pipe or console could block.
  const bool read = GetFileType(file) == FILE_TYPE_DISK &&
                    ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
  CloseHandle(file);
  if (!read) return false;
  // Cut to the bytes really read, or the zero padding would satisfy the length tests below.
  head.resize(got);
  const std::string_view d = head;
  if (d.size() >= 24 && d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && d.substr(12, 4) == "IHDR") {
    width = Be32(d, 16);
    height = Be32(d, 20);
    return true;
  }
  if (d.size() >= 10 && (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a")) {
    width = Le16(d, 6);
    height = Le16(d, 8);
    return true;
  }
  if (d.size() >= 26 && d.substr(0, 2) == "BM") {
    // llabs widens to 64 bits before negating, so -2147483648 gives 2147483648 instead of
    // overflowing.
    width = static_cast<std::uint64_t>(std::llabs(Le32Signed(d, 18)));
    height = static_cast<std::uint64_t>(std::llabs(Le32Signed(d, 22)));  // negative: stored top-down
    return true;
  }
  if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0xFF && static_cast<unsigned char>(d[1]) == 0xD8) {
    bool found = false;
    WalkJpegMarkers(d, JpegWalkRules{10, true}, [&](const JpegMarker& marker) {
      if (!IsJpegStartOfFrame(marker.code)) return true;
      // Two marker bytes, two length bytes and one precision byte come first; height is stored
      // before width.
      height = JpegBe16(d, marker.offset + 5);
      width = JpegBe16(d, marker.offset + 7);
      found = true;
      return false;
    });
    return found;
  }
  return false;
}

}  // namespace platform
