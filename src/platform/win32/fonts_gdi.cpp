// Installed fonts through GDI: the face GDI picks for a family, read back
// with GetFontData. GDI always picks some face, so a family counts as found
// only when GDI's face carries its name; otherwise the generic faces of the
// kind are tried, and GDI's default is the last answer.
#include "platform/fonts.h"

#include <windows.h>

#include <cwctype>
#include <vector>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// GetFontData's table tags are read as little-endian numbers.
constexpr DWORD kCollectionTag = 0x66637474;  // "ttcf"
constexpr DWORD kNameTag = 0x656D616E;        // "name"

std::vector<std::u16string> Candidates(const SystemFontQuery& query) {
  std::vector<std::u16string> families;
  if (!query.family.empty()) families.push_back(query.family);
  if (query.chinese) {
    if (query.generic == FontGeneric::SansSerif)
      families.insert(families.end(), {u"Microsoft YaHei", u"SimHei", u"DengXian", u"Noto Sans CJK SC",
                                       u"Source Han Sans SC"});
    families.insert(families.end(), {u"SimSun", u"NSimSun", u"Noto Serif CJK SC", u"Source Han Serif SC",
                                     u"Microsoft YaHei", u"Noto Sans CJK SC"});
  } else {
    // The Liberation faces share the metrics of the Windows ones; Wine finds
    // them among the host's fonts.
    switch (query.generic) {
      case FontGeneric::Serif: families.insert(families.end(), {u"Times New Roman", u"Liberation Serif"}); break;
      case FontGeneric::SansSerif: families.insert(families.end(), {u"Arial", u"Liberation Sans"}); break;
      case FontGeneric::Monospace: families.insert(families.end(), {u"Courier New", u"Liberation Mono"}); break;
    }
  }
  return families;
}

// The Chinese families under both their names: GDI reports the one of the
// system's language.
constexpr const char16_t* kLocalNames[][2] = {
    {u"SimSun", u"宋体"},   {u"NSimSun", u"新宋体"},    {u"SimHei", u"黑体"},   {u"KaiTi", u"楷体"},
    {u"FangSong", u"仿宋"}, {u"Microsoft YaHei", u"微软雅黑"}, {u"DengXian", u"等线"},
};

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

std::uint32_t Read32(const std::string& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

bool SameFamily(const std::u16string& face, const std::u16string& family) {
  if (SameName(face, family)) return true;
  for (const auto& names : kLocalNames)
    if ((SameName(family, names[0]) && face == names[1]) || (family == names[1] && SameName(face, names[0])))
      return true;
  return false;
}

// The face of `collection` whose name table is `name`: GDI hands out the
// whole collection, not which face it selected.
std::uint32_t FaceWithName(const std::string& collection, const std::string& name) {
  std::uint32_t faces = Read32(collection, 8);
  for (std::uint32_t face = 0; face < faces && face < 256; ++face) {
    std::size_t directory = Read32(collection, 12 + face * 4);
    std::uint32_t tables = Read32(collection, directory + 4) >> 16;
    for (std::uint32_t t = 0; t < tables; ++t) {
      std::size_t entry = directory + 12 + std::size_t(t) * 16;
      if (Read32(collection, entry) != 0x6E616D65) continue;  // "name", as stored
      std::size_t offset = Read32(collection, entry + 8), length = Read32(collection, entry + 12);
      if (length == name.size() && offset + length <= collection.size() &&
          collection.compare(offset, length, name) == 0)
        return face;
    }
  }
  return 0;
}

bool FontData(HDC dc, DWORD table, std::string& out) {
  DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0 || size > 128u * 1024 * 1024) return false;
  out.resize(size);
  return GetFontData(dc, table, 0, out.data(), size) == size;
}

// Reads the face selected into `dc`.
bool ReadSelected(HDC dc, SystemFont& out) {
  SystemFont font;
  std::string name;
  if (FontData(dc, kCollectionTag, font.bytes)) {
    if (FontData(dc, kNameTag, name)) font.faceIndex = FaceWithName(font.bytes, name);
  } else if (!FontData(dc, 0, font.bytes)) {
    return false;
  }
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  font.name = FromWide(face);
  out = std::move(font);
  return true;
}

}  // namespace

bool FindSystemFont(const SystemFontQuery& query, SystemFont& out) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  std::vector<std::u16string> families = Candidates(query);
  bool found = false;
  for (std::size_t i = 0; i < families.size() && !found; ++i) {
    bool last = i + 1 == families.size();
    LOGFONTW lf = {};
    lf.lfHeight = -1000;
    lf.lfWeight = query.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = query.italic ? TRUE : FALSE;
    lf.lfCharSet = query.chinese ? GB2312_CHARSET : DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::u16string family = families[i].substr(0, LF_FACESIZE - 1);
    std::copy(family.begin(), family.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    if (font == nullptr) continue;
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    if (SameFamily(FromWide(face), family) || last) found = ReadSelected(dc, out);
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return found;
}

}  // namespace platform
