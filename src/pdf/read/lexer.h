// The one cursor over PDF syntax: numbers, names, literal and hexadecimal
// strings, white space and comments. A non-owning view: the bytes must
// outlive the lexer. Every Read* first skips white space and comments; on
// failure it returns false and leaves pos where that skip ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20.
bool IsPdfWhitespace(unsigned char c);
// White space and % ( ) / < > [ ] { }.
bool IsPdfDelimiter(unsigned char c);

struct PdfLexer {
  const char* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;  // never beyond size
  // Values a parse over this lexer may still build (ParseObject fails when
  // they run out); unlimited unless the reader sets kMaxValuesPerObject.
  std::uint64_t valuesLeft = UINT64_MAX;

  PdfLexer(const char* bytes, std::uint64_t length) : data(bytes), size(length) {}
  explicit PdfLexer(std::string_view bytes) : data(bytes.data()), size(bytes.size()) {}

  bool AtEnd() const { return pos >= size; }
  unsigned char Peek() const { return static_cast<unsigned char>(data[pos]); }
  // True when the bytes at pos are `word` (pos unchanged).
  bool LookingAt(std::string_view word) const;

  // Passes white space; a '%' comment runs up to (not over) the next CR or LF.
  void SkipWhitespace();
  // [+-] then digits and points; no exponent ('1e5' reads 1 and stops at 'e').
  // The value is the longest leading decimal number of the token, 0 if none.
  bool ReadNumber(double& value);
  // '/' then raw bytes up to a delimiter; '#' escapes are not decoded.
  bool ReadName(std::string& name);
  // Balanced parentheses and backslash escapes; succeeds at the end of the
  // data with what was read.
  bool ReadLiteralString(std::string& text);
  // '<' (not '<<') then hex digits, white space ignored, other bytes count as
  // 0; an odd digit gets a low nibble 0; a missing '>' is accepted.
  bool ReadHexString(std::string& text);
};
