// Which converter takes a file, by its extension alone.
#pragma once

#include <string_view>

enum class ConverterKind { Unsupported, Image, Word, PowerPoint };

// Classifies by the last extension of the file name, ASCII-folded and
// compared whole (".tif" and ".tiff" are two entries; ".jpe" or ".docm" are
// unsupported). A path whose last dot is in a folder name, or that ends in a
// dot, has no extension. ".pdf" is unsupported: PDFs are never converted.
ConverterKind ConverterKindFor(std::u16string_view source);
