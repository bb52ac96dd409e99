#include "convert/converter_kind.h"

#include <string>

#include "base/path.h"

namespace {

struct ExtensionRow {
  std::u16string_view extension;
  ConverterKind kind;
};

constexpr ExtensionRow kExtensions[] = {
    {u".jpg", ConverterKind::Image},       {u".jpeg", ConverterKind::Image},
    {u".png", ConverterKind::Image},       {u".bmp", ConverterKind::Image},
    {u".gif", ConverterKind::Image},       {u".tif", ConverterKind::Image},
    {u".tiff", ConverterKind::Image},      {u".doc", ConverterKind::Word},
    {u".docx", ConverterKind::Word},       {u".rtf", ConverterKind::Word},
    {u".txt", ConverterKind::Word},        {u".ppt", ConverterKind::PowerPoint},
    {u".pptx", ConverterKind::PowerPoint},
};

}  // namespace

ConverterKind ConverterKindFor(std::u16string_view source) {
  const std::u16string extension = PathExtensionLower(source);
  for (const ExtensionRow& row : kExtensions) {
    if (extension == row.extension) return row.kind;
  }
  return ConverterKind::Unsupported;
}
