// Reading a source's catalog parts (name trees, layers, forms) through the
// references they are stored behind.
#pragma once

#include <string_view>

#include "pdf/read/document.h"

// `value` itself, or for a Reference the object it leads to (at most ten
// references followed, as PdfDocument::ResolveDeep does).
PdfObject ResolvedValue(PdfDocument& document, const PdfObject& value);

// The first `key` entry of `dictionary`, resolved; Null when there is none.
PdfObject ResolvedEntry(PdfDocument& document, const PdfObject& dictionary, std::string_view key);
