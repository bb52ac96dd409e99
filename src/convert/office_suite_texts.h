// What the user is told about the office suite that converts documents, chosen
// by platform in this one place: on Windows Word, Excel and PowerPoint themselves
// (or a compatible suite), on Linux LibreOffice, which serves every kind.
#pragma once

struct OfficeSuiteTexts {
  // Named in "未安装 …" and "无法启动 …" for Word, Excel and PowerPoint files.
  const char16_t* wordSuite;
  const char16_t* excelSuite;
  const char16_t* powerPointSuite;
  // The window's note under the status line.
  const char16_t* supportNote;
};

inline constexpr OfficeSuiteTexts kWindowsOfficeSuiteTexts = {
    u"Word",
    u"Excel",
    u"PowerPoint",
    u"支持：图片 / Word / Excel / PowerPoint / OFD / PDF；Word、Excel、PPT 转换需要本机已安装对应 Office 或 WPS 兼容组件。",
};

inline constexpr OfficeSuiteTexts kLinuxOfficeSuiteTexts = {
    u"LibreOffice",
    u"LibreOffice",
    u"LibreOffice",
    u"支持：图片 / Word / Excel / PowerPoint / OFD / PDF；Word、Excel、PPT 转换需要本机已安装 LibreOffice。",
};

#ifdef _WIN32
inline constexpr const OfficeSuiteTexts& kOfficeSuiteTexts = kWindowsOfficeSuiteTexts;
#else
inline constexpr const OfficeSuiteTexts& kOfficeSuiteTexts = kLinuxOfficeSuiteTexts;
#endif
