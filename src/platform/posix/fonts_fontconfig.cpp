// System fonts by fontconfig's match. The generic family and, for Chinese
// faces, the language are added to the pattern, so that a family the machine
// lacks (宋体 on Linux) ends at the Chinese face of its kind (Noto Serif CJK).
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <mutex>

#include "base/text.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a small block while parsing its configuration, once per
// process; the leak checker of sanitized builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }
#endif

namespace platform {
namespace {

// Font files beyond this are not read (the largest collections are ~30 MB).
constexpr std::streamoff kMaxFontFile = 128 * 1024 * 1024;

const char* GenericName(FontGeneric generic) {
  switch (generic) {
    case FontGeneric::Serif: return "serif";
    case FontGeneric::SansSerif: return "sans-serif";
    case FontGeneric::Monospace: return "monospace";
  }
  return "serif";
}

bool ReadFontFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0 || size > kMaxFontFile) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(bytes.data(), size));
}

std::mutex g_fontconfig;

// Loaded once for the process: reading the configuration and the font cache
// takes longer than a match.
FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

bool FindSystemFont(const SystemFontQuery& query, SystemFont& out) {
  std::lock_guard<std::mutex> lock(g_fontconfig);
  FcConfig* config = Config();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!query.family.empty()) {
    std::string family = Utf16ToUtf8(query.family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericName(query.generic)));
  if (query.chinese) {
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  bool found = false;
  if (match != nullptr) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      SystemFont font;
      if (ReadFontFile(reinterpret_cast<const char*>(file), font.bytes)) {
        // A variable face's named instances share its index's low 16 bits.
        font.faceIndex = static_cast<std::uint32_t>(index) & 0xFFFF;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
          font.name = Utf8ToUtf16(reinterpret_cast<const char*>(family));
        font.bold = weight >= FC_WEIGHT_DEMIBOLD;
        font.italic = slant != FC_SLANT_ROMAN;
        out = std::move(font);
        found = true;
      }
    }
    FcPatternDestroy(match);
  }
  return found;
}

}  // namespace platform
