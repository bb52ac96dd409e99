/*
 * Looks the folded extension up in kFileTypes; a missing row and the ".pdf" row both give
 * Unsupported.
 */
#include "convert/converter_kind.h"

#include "base/path.h"
#include "convert/file_types.h"

ConverterKind ConverterKindFor(std::u16string_view source) {
  const FileType* type = FindFileType(PathExtensionLower(source));
  return type ? type->kind : ConverterKind::Unsupported;
}
