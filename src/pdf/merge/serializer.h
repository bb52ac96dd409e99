// PDF syntax for one value, compact and fixed: one space where PDF needs a
// separator, strings always hexadecimal, no line breaks except around stream
// data. The merged writer computes its offsets over exactly these bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/read/object.h"

// How references are written: those to objects numbered `from` or more are
// written `by` higher (a block numbered on its own, placed after others).
// With `spots` set, the position in `out` where each such reference's number
// starts is recorded, so the text can be renumbered later (RenumberText).
// With `numbers` set, a reference to object from + i (i below its size) is
// written as numbers[i] instead: a block whose objects may stand for others.
struct ReferenceShift {
  std::int32_t from = 0;
  std::int32_t by = 0;
  std::vector<std::size_t>* spots = nullptr;
  const std::vector<std::int32_t>* numbers = nullptr;
};

// Appends the text of `value` to `out`. A stream's /Length is written as its
// entries say; nothing is added or corrected.
void SerializePdfValue(std::string& out, const PdfObject& value, const ReferenceShift& shift = {});

// Appends what precedes a stream's data: its dictionary, then ">>\nstream\n".
void SerializeStreamHead(std::string& out, const PdfObject& stream, const ReferenceShift& shift = {});

// Appends `text` (made by SerializePdfValue with `spots` recorded and no
// shift) with each recorded reference number raised by `by`: the bytes
// SerializePdfValue would give with that shift.
void AppendRenumberedText(std::string& out, std::string_view text, const std::vector<std::size_t>& spots,
                          std::int32_t by);

// Appends a number: an integer below 1e15 in magnitude as such, anything else
// with five decimals whose trailing zeros (and a bare point) are dropped.
// Independent of the locale; the text is whole whatever the magnitude.
void AppendSerializedNumber(std::string& out, double value);

// Appends a decimal integer, whole, independent of the locale.
void AppendDecimal(std::string& out, std::int64_t value);

// Appends "number 0 obj\n", the value's text and "\nendobj\n".
void AppendIndirectObject(std::string& out, std::int64_t number, const PdfObject& value);

// A text string as the merged file writes its own: UTF-16BE after a
// byte-order mark, surrogate pairs as two units.
PdfObject MakeTextString(const std::u16string& text);
