/*
 * Checks a proposed merge name against one fixed set of file name rules and supplies the sentence
 * for the rule it breaks. The checks run in a set order and stop at the first failure, so a name
 * with several faults gets one answer.
 */
#include "app/merge_name.h"

#include <string>

#include "base/text.h"

namespace {

constexpr std::u16string_view kForbidden = u"\\/:*?\"<>|";

bool IsReservedDeviceName(std::u16string_view name) {
  // Windows takes the part before the first dot, whatever follows it.
  const std::u16string base = ToLowerAscii(name.substr(0, name.find(u'.')));
  // Compared in lower case and without extension: "Con.tar.gz" is cut to "con" and refused, while
  // "console" passes.
  if (base == u"con" || base == u"prn" || base == u"aux" || base == u"nul") return true;
  // The length test comes first so that base[3] exists; "com1" is reserved, "com0" and "com10" are
  // not.
  return base.size() == 4 && (base.starts_with(u"com") || base.starts_with(u"lpt")) && base[3] >= u'1' &&
         base[3] <= u'9';
}

}  // namespace

MergeNameCheck CheckMergeName(std::u16string_view name) {
  // Also catches the empty name, which the call to back() further down relies on.
  if (name.find_first_not_of(u' ') == std::u16string_view::npos) return MergeNameCheck::Empty;
  if (name.size() > kMergeNameLongest) return MergeNameCheck::TooLong;
  for (char16_t c : name) {
    if (kForbidden.find(c) != std::u16string_view::npos) return MergeNameCheck::ForbiddenCharacter;
    if (c < 0x20 || c == 0x7F) return MergeNameCheck::ControlCharacter;
  }
  if (name.back() == u'.' || name.back() == u' ') return MergeNameCheck::TrailingDotOrSpace;
  if (IsReservedDeviceName(name)) return MergeNameCheck::ReservedName;
  return MergeNameCheck::Ok;
}

std::u16string_view MergeNameProblemText(MergeNameCheck check) {
  switch (check) {
    case MergeNameCheck::Ok: break;
    case MergeNameCheck::Empty: return u"合并文件名不能为空。";
    case MergeNameCheck::TooLong: return u"合并文件名太长（最多 150 个字符）。";
    case MergeNameCheck::ForbiddenCharacter: return u"合并文件名不能包含下列字符：\\ / : * ? \" < > |";
    case MergeNameCheck::ControlCharacter: return u"合并文件名不能包含控制字符。";
    case MergeNameCheck::TrailingDotOrSpace: return u"合并文件名不能以点或空格结尾。";
    case MergeNameCheck::ReservedName: return u"合并文件名不能是系统保留的设备名（CON、PRN、AUX、NUL、COM1–COM9、LPT1–LPT9）。";
  }
  return u"";
}
