// PDF syntax for one value, compact and fixed: one space where PDF needs a
// separator, strings always hexadecimal, no line breaks except around stream
// data. The merged writer computes its offsets over exactly these bytes.
#pragma once

#include <string>

#include "pdf/read/object.h"

// Appends the text of `value` to `out`. A stream's /Length is written as its
// entries say; nothing is added or corrected.
void SerializePdfValue(std::string& out, const PdfObject& value);

// Appends what precedes a stream's data: its dictionary, then ">>\nstream\n".
void SerializeStreamHead(std::string& out, const PdfObject& stream);

// Appends a number: an integer below 1e15 in magnitude as such, anything else
// with five decimals whose trailing zeros (and a bare point) are dropped.
// Independent of the locale; the text is whole whatever the magnitude.
void AppendPdfNumber(std::string& out, double value);

// Appends a decimal integer, whole, independent of the locale.
void AppendDecimal(std::string& out, std::int64_t value);
