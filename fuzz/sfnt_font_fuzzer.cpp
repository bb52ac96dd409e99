// Font programs as the OFD fonts read them: any bytes open or are refused,
// and an opened face answers every lookup within its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ofd/sfnt_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::uint32_t face = 0; face < 2; ++face) {
    SfntFont font;
    if (font.Open(bytes, face)) {
      for (char32_t c : {U'A', U'中', U'\U00020000', char32_t(0xF041)}) {
        std::uint16_t glyph = font.GlyphOf(c);
        font.Advance(glyph);
        font.CidOf(glyph);
      }
      font.Advance(0xFFFF);
    }
    SfntFont single;
    std::string extracted = ExtractSfntFace(bytes, face);
    if (!extracted.empty() && single.Open(extracted, 0)) single.GlyphOf(U'A');
  }
  return 0;
}
