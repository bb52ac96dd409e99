// Subsetting with the system's font-subsetting library (fontsub.dll). Its
// subset keeps every glyph at its index. It reads TrueType outlines only. An
// answer that is not a single TrueType face, or is the font handed back
// unchanged (Wine's library copies its input whatever it is asked), counts as
// a refusal, so the caller embeds the face whole and its log says so.
#include "platform/fonts.h"

#include <windows.h>

#include <fontsub.h>

#include <cstdlib>

namespace platform {
namespace {

void* __cdecl Allocate(size_t size) { return std::malloc(size); }
void* __cdecl Reallocate(void* block, size_t size) { return std::realloc(block, size); }
void __cdecl Release(void* block) { std::free(block); }

std::uint32_t Read32(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

constexpr std::uint32_t kTrueType = 0x00010000, kCollection = 0x74746366, kCff = 0x4F54544F;

}  // namespace

bool SubsetFont(std::string_view font, std::uint32_t faceIndex, const std::vector<std::uint16_t>& glyphIds,
                bool /*keepIds*/, std::string& out, std::vector<std::uint16_t>& newIds) {
  out.clear();
  newIds.clear();
  std::uint32_t kind = Read32(font, 0);
  if (kind == kCff || faceIndex > 0xFFFF || font.size() > 0xFFFFFFFFu || glyphIds.size() >= 0xFFFF) return false;
  if (kind != kTrueType && kind != kCollection) return false;
  std::vector<unsigned short> keep(1, 0);
  keep.insert(keep.end(), glyphIds.begin(), glyphIds.end());
  unsigned short flags = TTFCFP_FLAGS_SUBSET | TTFCFP_FLAGS_GLYPHLIST | (kind == kCollection ? TTFCFP_FLAGS_TTC : 0);
  unsigned char* result = nullptr;
  ULONG resultSize = 0, written = 0;
  ULONG status = CreateFontPackage(reinterpret_cast<const unsigned char*>(font.data()), static_cast<ULONG>(font.size()),
                                   &result, &resultSize, &written, flags, static_cast<unsigned short>(faceIndex),
                                   TTFCFP_SUBSET, TTFCFP_LANG_KEEP_ALL, TTFCFP_MS_PLATFORMID, TTFCFP_DONT_CARE,
                                   keep.data(), static_cast<unsigned short>(keep.size()), Allocate, Reallocate,
                                   Release, nullptr);
  if (status == 0 && result != nullptr && written >= 12 && written <= resultSize) {
    std::string_view subset(reinterpret_cast<const char*>(result), written);
    if (Read32(subset, 0) == kTrueType && subset != font) out.assign(subset);
  }
  Release(result);
  if (!out.empty()) newIds = glyphIds;
  return !out.empty();
}

}  // namespace platform
