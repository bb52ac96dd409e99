/*
 * Turns parsed PDF values into text by appending to a caller's string. SerializePdfValue and the
 * dictionary helper call each other down through nested values and hand the same ReferenceShift
 * along, so one setting governs every reference inside. Numbers go through std::to_chars, which
 * ignores the locale. Recorded reference positions are offsets into the output string, and
 * AppendRenumberedText later uses them to change the numbers without serializing again.
 */
#include "pdf/merge/serializer.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

void AppendName(std::string& out, const std::string& bytes) {
  out.push_back('/');
  out.append(bytes);
}

// Two digits per byte, so the final size is known at once and no byte needs escaping, whatever the
// string holds. The loop variable is unsigned because a negative char would index outside kHex.
void AppendHexString(std::string& out, const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('<');
  std::size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  for (unsigned char b : bytes) {
    out[at++] = kHex[b >> 4];
    out[at++] = kHex[b & 0x0F];
  }
  out.push_back('>');
}

// Leaves the closing ">>" to the caller, since a stream continues differently from a plain
// dictionary.
void AppendEntries(std::string& out, const PdfObject& value, const ReferenceShift& shift) {
  out.append("<<");
  for (const PdfDictEntry& e : value.entries) {
    AppendName(out, e.key);
    out.push_back(' ');
    SerializePdfValue(out, e.value, shift);
    out.push_back(' ');
  }
}

}  // namespace

void AppendDecimal(std::string& out, std::int64_t value) {
  char buf[24];  // 19 digits and a sign always fit
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero; r.ptr marks the end of the text.
  out.append(buf, r.ptr);
}

void AppendSerializedNumber(std::string& out, double value) {
  // "inf" or "nan" would be no PDF token at all; such a value can only come
  // from an out-of-range number in a source, and 0 keeps the file readable.
  if (!std::isfinite(value)) {
    out.push_back('0');
    return;
  }
  // The range is tested before the cast, which would be undefined for a double beyond int64. Below
  // 1e15 a double holds every integer exactly, and -0.0 comes out as 0.
  if (value > -1e15 && value < 1e15 && std::trunc(value) == value) {
    AppendDecimal(out, static_cast<std::int64_t>(value));
    return;
  }
  // Fixed notation of a huge double runs to hundreds of digits: grow until it fits.
  std::string text(64, '\0');
  // The largest double has 309 digits before the point, so 64 grows to 512 at most.
  for (;;) {
    std::to_chars_result r =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 5);
    if (r.ec == std::errc()) {
      text.resize(static_cast<std::size_t>(r.ptr - text.data()));
      break;
    }
    text.resize(text.size() * 2);
  }
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    // 0.5 is trimmed from 0.50000 to 0.5, and 0.999999 rounds to 1.00000 and ends as 1. Trimming
    // stops at the point, so the zeros of a large whole number stay.
    if (text.back() == '.') text.pop_back();
  }
  out.append(text);
}

// Copies the stretches between spots and replaces the digits at each one. With `by` 10 and spots 1
// and 7, "[5 0 R 12 0 R]" becomes "[15 0 R 22 0 R]". The spots must be ascending and count from
// the start of `text`, so the value has to be serialized into an empty string.
void AppendRenumberedText(std::string& out, std::string_view text, const std::vector<std::size_t>& spots,
                          std::int32_t by) {
  std::size_t at = 0;
  for (std::size_t spot : spots) {
    std::size_t end = spot;
    std::int64_t number = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') number = number * 10 + (text[end++] - '0');
    out.append(text.substr(at, spot - at));
    AppendDecimal(out, number + by);
    at = end;
  }
  out.append(text.substr(at));
}

void SerializeStreamHead(std::string& out, const PdfObject& stream, const ReferenceShift& shift) {
  AppendEntries(out, stream, shift);
  out.append(">>\nstream\n");
}

void SerializePdfValue(std::string& out, const PdfObject& value, const ReferenceShift& shift) {
  switch (value.kind) {
    case PdfKind::Null:
      out.append("null");
      return;
    case PdfKind::Boolean:
      out.append(value.boolValue ? "true" : "false");
      return;
    case PdfKind::Number:
      AppendSerializedNumber(out, value.number);
      return;
    case PdfKind::Name:
      AppendName(out, value.text);
      return;
    case PdfKind::String:
      AppendHexString(out, value.text);
      return;
    case PdfKind::Array:
      out.push_back('[');
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out.push_back(' ');
        SerializePdfValue(out, value.items[i], shift);
      }
      out.push_back(']');
      return;
    case PdfKind::Dictionary:
      AppendEntries(out, value, shift);
      out.append(">>");
      return;
    case PdfKind::Reference:
      // With from = 3 and by = 10, reference 5 becomes 15 and reference 2 stays 2. If `numbers` is
      // {20, 21, 22}, 5 becomes numbers[2] = 22; an index past its end falls back to `by`.
      if (value.refNum >= shift.from) {
        // Noted before the number is appended, so the spot is its first digit.
        if (shift.spots) shift.spots->push_back(out.size());
        const std::size_t index = static_cast<std::size_t>(value.refNum - shift.from);
        if (shift.numbers && index < shift.numbers->size()) {
          AppendDecimal(out, (*shift.numbers)[index]);
        } else {
          // Widened before adding, so a large number cannot overflow 32 bits.
          AppendDecimal(out, static_cast<std::int64_t>(value.refNum) + shift.by);
        }
      } else {
        AppendDecimal(out, value.refNum);
      }
      out.push_back(' ');
      AppendDecimal(out, value.refGen);
      out.append(" R");
      return;
    case PdfKind::Stream:
      SerializeStreamHead(out, value, shift);
      out.append(value.streamData);
      out.append("\nendstream");
      return;
  }
  // A kind outside the enumeration cannot come from the parser; write it as null
  // so the output stays well-formed.
  out.append("null");
}

void AppendIndirectObject(std::string& out, std::int64_t number, const PdfObject& value) {
  AppendDecimal(out, number);
  out.append(" 0 obj\n");
  SerializePdfValue(out, value);
  out.append("\nendobj\n");
}

// "A" becomes FE FF 00 41, and an empty text is the two mark bytes alone.
PdfObject MakeTextString(const std::u16string& text) {
  PdfObject s;
  s.kind = PdfKind::String;
  s.text.reserve(2 + text.size() * 2);
  s.text.push_back(static_cast<char>(0xFE));
  s.text.push_back(static_cast<char>(0xFF));
  for (char16_t unit : text) {
    s.text.push_back(static_cast<char>(static_cast<unsigned char>(unit >> 8)));
    s.text.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFF)));
  }
  return s;
}
