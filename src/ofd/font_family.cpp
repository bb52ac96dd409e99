/*
 * Turns a document's font name into a query for a system font. Both public functions fold the name
 * to one spelling and look for it in a fixed table. A hit takes family, kind and the Chinese flag
 * from the table; a miss falls back on the caller's hints and on the characters of the name
 * itself.
 */
#include "ofd/font_family.h"

#include <string>

#include "base/text.h"

namespace {

// One row per spelling, so a face with a Chinese and a Latin name has two rows leading to the same
// `system` family.
struct KnownFamily {
  const char16_t* name;     // lower case, without spaces
  const char16_t* system;   // the family the system installs it under
  platform::FontGeneric generic;
  bool chinese;
};

using platform::FontGeneric;

// Rows are compared with the output of Folded, so `name` must be in that form: a capital letter, a
// space or a GB2312 suffix here would never match.
constexpr KnownFamily kKnown[] = {
    {u"宋体", u"SimSun", FontGeneric::Serif, true},
    {u"simsun", u"SimSun", FontGeneric::Serif, true},
    {u"新宋体", u"NSimSun", FontGeneric::Serif, true},
    {u"nsimsun", u"NSimSun", FontGeneric::Serif, true},
    {u"华文宋体", u"STSong", FontGeneric::Serif, true},
    {u"stsong", u"STSong", FontGeneric::Serif, true},
    {u"仿宋", u"FangSong", FontGeneric::Serif, true},
    {u"fangsong", u"FangSong", FontGeneric::Serif, true},
    {u"华文仿宋", u"STFangsong", FontGeneric::Serif, true},
    {u"楷体", u"KaiTi", FontGeneric::Serif, true},
    {u"kaiti", u"KaiTi", FontGeneric::Serif, true},
    {u"华文楷体", u"STKaiti", FontGeneric::Serif, true},
    {u"黑体", u"SimHei", FontGeneric::SansSerif, true},
    {u"simhei", u"SimHei", FontGeneric::SansSerif, true},
    {u"微软雅黑", u"Microsoft YaHei", FontGeneric::SansSerif, true},
    {u"microsoftyahei", u"Microsoft YaHei", FontGeneric::SansSerif, true},
    {u"华文黑体", u"STHeiti", FontGeneric::SansSerif, true},
    {u"等线", u"DengXian", FontGeneric::SansSerif, true},
    {u"couriernew", u"Courier New", FontGeneric::Monospace, false},
    {u"courier", u"Courier New", FontGeneric::Monospace, false},
    {u"arial", u"Arial", FontGeneric::SansSerif, false},
    {u"helvetica", u"Arial", FontGeneric::SansSerif, false},
    {u"timesnewroman", u"Times New Roman", FontGeneric::Serif, false},
    {u"times", u"Times New Roman", FontGeneric::Serif, false},
};

// Lower case without spaces, and without a national-standard suffix
// ("_GB2312", "-GB2312", "GB2312").
std::u16string Folded(std::u16string_view name) {
  std::u16string folded;
  for (char16_t c : ToLowerAscii(name))
    if (c != u' ') folded += c;
  // The forms with a separator come first; otherwise "仿宋_gb2312" would lose only "gb2312" and keep
  // the underscore. The size test keeps a name that is nothing but the suffix from becoming empty.
  for (std::u16string_view suffix : {u"_gb2312", u"-gb2312", u"gb2312"}) {
    if (folded.size() > suffix.size() && folded.ends_with(suffix)) {
      folded.resize(folded.size() - suffix.size());
      break;
    }
  }
  return folded;
}

}  // namespace

bool IsKnownFontName(std::u16string_view name) {
  std::u16string folded = Folded(name);
  // The whole folded name must match: "Times New Roman" is found as "timesnewroman", while "Times
  // New Roman Bold" is not.
  for (const KnownFamily& known : kKnown)
    if (folded == known.name) return true;
  return false;
}

platform::SystemFontQuery QueryForFontName(std::u16string_view name, bool serif, bool fixedWidth, bool bold,
                                           bool italic) {
  platform::SystemFontQuery query;
  query.bold = bold;
  query.italic = italic;
  std::u16string folded = Folded(name);
  for (const KnownFamily& known : kKnown) {
    // A known name overrides `serif` and `fixedWidth`: Arial stays sans serif even when the
    // document says serif. Only bold and italic still come from the caller.
    if (folded == known.name) {
      query.family = known.system;
      query.generic = known.generic;
      query.chinese = known.chinese;
      return query;
    }
  }
  // The name goes out as written, not folded, so its spaces, case and suffix are kept. Of the two
  // hints, fixed width wins over serif.
  query.family = std::u16string(name);
  query.generic = fixedWidth ? FontGeneric::Monospace : serif ? FontGeneric::Serif : FontGeneric::SansSerif;
  // A name in Chinese characters is a Chinese face; its kind is unknown, and
  // Song (serif) is what official documents are set in.
  for (char16_t c : name) {
    // One character from U+3400 to U+9FFF, where the CJK ideographs lie, is enough. The serif
    // choice overrides the `serif` hint but leaves a fixed-width face monospaced.
    if (c >= 0x3400 && c < 0xA000) {
      query.chinese = true;
      if (!fixedWidth) query.generic = FontGeneric::Serif;
      break;
    }
  }
  return query;
}
