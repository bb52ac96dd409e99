// The entries of a classic cross-reference table, read line by line the way
// damaged tables need: subsection counts that do not match the entries that
// follow, and lines of junk between the entries, are common in files that
// were edited by hand or patched by careless tools.
#pragma once

#include "pdf/read/document.h"
#include "pdf/read/lexer.h"

// Reads the table body at the cursor (just after "xref") into `table`
// (numbers already present keep their entry). A line of two numbers is a
// subsection header; a line of two numbers and a one-letter type is the next
// entry, numbered on from the last header whatever its count said (type 'n'
// is inserted, any other letter is a free entry); any other line is passed
// over. True with the cursor on "trailer"; false when the data ends first
// (the entries read stay in `table`).
bool ReadClassicXrefTable(PdfLexer& lexer, XrefTable& table);
