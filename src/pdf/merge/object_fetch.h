// How the import reads a source object. The answer is the one
// PdfDocument::GetObject gives, but an object stored at a file offset that
// nobody has asked for yet is parsed straight into the caller's value instead
// of into the document's cache and then copied out: the import meets each
// object once per walk, and for the images and content streams that make up
// most of a file this saves one copy of all their bytes and keeps the cache
// from holding a second copy of the source.
#pragma once

#include <cstdint>

#include "pdf/read/document.h"

PdfObject FetchObjectForImport(PdfDocument& document, std::int32_t number);
