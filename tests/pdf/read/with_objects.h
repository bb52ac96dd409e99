// A document whose bytes and cross-reference table a test sets directly,
// without loading: the reader's resolution tested on exactly the table given.
#pragma once

#include <string>

#include "pdf/read/document.h"

inline PdfDocument WithObjects(const std::string& bytes, const XrefTable& table) { return PdfDocument(bytes, table); }
