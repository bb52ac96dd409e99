#include "convert/converter_kind.h"

#include <string>

#include "base/path.h"
#include "convert/file_types.h"

ConverterKind ConverterKindFor(std::u16string_view source) {
  const std::u16string extension = PathExtensionLower(source);
  for (const FileType& type : kFileTypes) {
    if (extension == type.extension) return type.kind;
  }
  return ConverterKind::Unsupported;
}
