// Dictionaries read the way damaged trailers need: a bad token or a key
// without a value costs that entry, not the whole dictionary. Only trailers
// are read this way; objects keep the strict parser.
#pragma once

#include "pdf/read/lexer.h"
#include "pdf/read/object.h"

// Repairs one dictionary read may make before it stops with the entries it
// has: a crafted trailer of endless junk cannot make the read quadratic.
inline constexpr int kMaxDictionaryRepairs = 64;

// Reads a '<<' ... '>>' dictionary at the cursor. A token where a key is
// expected is passed over; a value that does not parse drops its key; a key
// followed directly by another key ("/Broken /Root 1 0 R") has no value and
// is dropped. A missing ">>" ends the dictionary at the end of the data.
// False only when there is no "<<" at the cursor.
bool ParseDictionaryLenient(PdfLexer& lexer, PdfObject& dictionary);
