// The object parser over a PdfLexer: one PDF value at the cursor. Lenient and
// silent: failure is only a false result (the output may then be partly
// filled and must be discarded). Truncated strings succeed; unclosed arrays
// and dictionaries fail; 'N G R' becomes a Reference; keywords are matched by
// their bytes alone ('nullx' is null followed by 'x').
#pragma once

#include "pdf/read/lexer.h"
#include "pdf/read/object.h"

// Arrays and dictionaries nest at most kMaxPdfNesting (pdf/read/limits.h)
// deep; one more level fails the parse.
bool ParseObject(PdfLexer& lexer, PdfObject& object);

// A '<<' ... '>>' dictionary at the cursor; keys must be names, duplicates are
// all kept in file order.
bool ParseDictionary(PdfLexer& lexer, PdfObject& object);
