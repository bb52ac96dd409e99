// OFD documents to PDF: every page drawn as vectors, text and images by our
// own reader (ofd/), the seals of the signatures drawn once, and the original
// package attached to the PDF as its source: an embedded file with the
// relationship Source (the catalog's /AF), listed by a hidden file attachment
// on the first page so that it travels with the pages into a merged file.
#pragma once

#include <string>
#include <vector>

inline constexpr char16_t kTextOfdDamaged[] = u"OFD文件已损坏或过大，已跳过";
inline constexpr char16_t kTextOfdToPdfFailed[] = u"OFD转PDF失败";
inline constexpr char16_t kTextOfdMissing[] = u"缺少：";
inline constexpr std::size_t kOfdMissingShown = 5;

struct OfdConversion {
  std::string pdf;
  // Parts the package names but lacks (pages, images, fonts, resource
  // files), as written in the package; the rest is converted.
  std::vector<std::string> missing;
  std::size_t pages = 0;
};

// Converts the package's bytes; `name` is the attachment's file name. False
// (with kTextOfdDamaged) for a package that is no OFD, is damaged beyond its
// pages, or passes a bound.
bool ConvertOfdBytes(std::string_view package, const std::u16string& name, OfdConversion& out,
                     std::u16string& errorText);

// "缺少：" and the first kOfdMissingShown parts, joined by "、".
std::u16string OfdMissingNote(const std::vector<std::string>& missing);

// Reads `source`, converts it and writes the PDF at `destination`. Errors:
// kTextOfdDamaged, kTextOfdToPdfFailed (the file cannot be read or written).
// A file converted without some of its parts returns true with `errorText`
// set to OfdMissingNote of them.
bool ConvertOfdToPdf(const std::u16string& source, const std::u16string& destination, std::u16string& errorText);
