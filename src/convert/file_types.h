// The one list of the file types the program takes: each extension, the
// converter that turns it into PDF and the group the open-file dialog shows
// it in. The folder scan, the dispatch, the dialog filters and every text that
// lists the types are derived from it, so a type is added in one place.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/converter_kind.h"

// The groups of the open-file dialog, in the order it shows them.
enum class FileGroup { Image, Word, Excel, PowerPoint, Ofd, Pdf };

struct FileType {
  std::u16string_view extension;  // lower case, with its dot
  ConverterKind kind;             // Unsupported for PDFs: they are merged, never converted
  FileGroup group;
  bool jpeg = false;  // tried first for the byte-for-byte pass-through
};

// In the order of a folder scan, which is also the order every list of types
// is written in; the rows of a group stand together.
inline constexpr FileType kFileTypes[] = {
    {u".jpg", ConverterKind::Image, FileGroup::Image, true},
    {u".jpeg", ConverterKind::Image, FileGroup::Image, true},
    {u".png", ConverterKind::Image, FileGroup::Image},
    {u".bmp", ConverterKind::Image, FileGroup::Image},
    {u".gif", ConverterKind::Image, FileGroup::Image},
    {u".tif", ConverterKind::Image, FileGroup::Image},
    {u".tiff", ConverterKind::Image, FileGroup::Image},
    // Phone, web and chat photos; every image is told by its content, the
    // name only routes it here.
    {u".webp", ConverterKind::Image, FileGroup::Image},
    {u".heic", ConverterKind::Image, FileGroup::Image},
    {u".heif", ConverterKind::Image, FileGroup::Image},
    {u".avif", ConverterKind::Image, FileGroup::Image},
    {u".doc", ConverterKind::Word, FileGroup::Word},
    {u".docx", ConverterKind::Word, FileGroup::Word},
    {u".rtf", ConverterKind::Word, FileGroup::Word},
    {u".txt", ConverterKind::Word, FileGroup::Word},
    {u".wps", ConverterKind::Word, FileGroup::Word},  // WPS Office's writer
    {u".xls", ConverterKind::Excel, FileGroup::Excel},
    {u".xlsx", ConverterKind::Excel, FileGroup::Excel},
    {u".xlsm", ConverterKind::Excel, FileGroup::Excel},
    {u".csv", ConverterKind::Excel, FileGroup::Excel},
    {u".et", ConverterKind::Excel, FileGroup::Excel},  // WPS Office's sheets
    {u".ppt", ConverterKind::PowerPoint, FileGroup::PowerPoint},
    {u".pptx", ConverterKind::PowerPoint, FileGroup::PowerPoint},
    {u".dps", ConverterKind::PowerPoint, FileGroup::PowerPoint},  // WPS Office's slides
    {u".ofd", ConverterKind::Ofd, FileGroup::Ofd},
    {u".pdf", ConverterKind::Unsupported, FileGroup::Pdf},
};

// The row of an extension as PathExtensionLower gives it ("" for none), or
// null when the program does not take that type.
constexpr const FileType* FindFileType(std::u16string_view foldedExtension) {
  for (const FileType& type : kFileTypes) {
    if (type.extension == foldedExtension) return &type;
  }
  return nullptr;
}

// Texts made from the table at compile time, so that the window's fixed
// texts stay plain constants. A writer runs twice: once counting, once filling.
class TextWriter {
 public:
  constexpr explicit TextWriter(char16_t* out) : out_(out) {}
  constexpr void Put(std::u16string_view text) {
    for (char16_t c : text) {
      if (out_) out_[size_] = c;
      ++size_;
    }
  }
  constexpr std::size_t size() const { return size_; }

 private:
  char16_t* out_;  // null while counting
  std::size_t size_ = 0;
};

template <std::size_t N>
struct FixedText {
  char16_t text[N];  // NUL-terminated
};

template <void (*Write)(TextWriter&)>
constexpr auto BuildText() {
  constexpr std::size_t size = [] {
    TextWriter counter(nullptr);
    Write(counter);
    return counter.size();
  }();
  FixedText<size + 1> fixed{};
  TextWriter writer(fixed.text);
  Write(writer);
  return fixed;
}

// Which rows a text lists: every row, or those of one group.
struct FileTypeSelection {
  bool allGroups;
  FileGroup group;
};

// The selected extensions in table order, each as `prefix` + the extension
// without its dot; `within` goes between two of one group, `between` between
// the last of a group and the first of the next.
constexpr void WriteExtensions(TextWriter& w, FileTypeSelection selection, std::u16string_view prefix,
                               std::u16string_view within, std::u16string_view between) {
  bool first = true;
  FileGroup previous = FileGroup::Image;
  for (const FileType& type : kFileTypes) {
    if (!selection.allGroups && type.group != selection.group) continue;
    if (!first) w.Put(previous == type.group ? within : between);
    first = false;
    previous = type.group;
    w.Put(prefix);
    w.Put(type.extension.substr(1));
  }
}

template <FileGroup G>
constexpr void WriteGroupNames(TextWriter& w) {
  WriteExtensions(w, {false, G}, u"", u"/", u"");
}
template <FileGroup G>
constexpr void WriteGroupPatterns(TextWriter& w) {
  WriteExtensions(w, {false, G}, u"*.", u";", u"");
}
constexpr void WriteAllPatterns(TextWriter& w) { WriteExtensions(w, {true, FileGroup::Image}, u"*.", u";", u";"); }
// Every extension without its dot: '/' within a group, '、' between groups.
constexpr void WriteAllExtensionNames(TextWriter& w) {
  WriteExtensions(w, {true, FileGroup::Image}, u"", u"/", u"、");
}

// The extensions of group G without their dots, joined by '/'.
template <FileGroup G>
inline constexpr auto kFileGroupNames = BuildText<&WriteGroupNames<G>>();
// A dialog filter's patterns for group G: "*." and each extension, joined by ';'.
template <FileGroup G>
inline constexpr auto kFileGroupPatterns = BuildText<&WriteGroupPatterns<G>>();
// The patterns of every type, in table order.
inline constexpr auto kAllFilePatterns = BuildText<&WriteAllPatterns>();
