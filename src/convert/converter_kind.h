// Which converter takes a file, by its extension alone.
#pragma once

#include <string_view>

enum class ConverterKind { Unsupported, Image, Word, Excel, PowerPoint, Ofd };

// Classifies by the last extension of the file name against the rows of
// kFileTypes (convert/file_types.h), ASCII-folded and compared whole (tif and
// tiff are two rows; jpe or docm are unsupported). A path whose last dot is in
// a folder name, or that ends in a dot, has no extension. PDFs are
// unsupported: they are never converted.
ConverterKind ConverterKindFor(std::u16string_view source);
