#include "pdf/read/lexer.h"

#include <charconv>
#include <limits>

bool IsPdfWhitespace(unsigned char c) {
  return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

bool IsPdfDelimiter(unsigned char c) {
  switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    default:
      return IsPdfWhitespace(c);
  }
}

bool PdfLexer::LookingAt(std::string_view word) const {
  return size - pos >= word.size() && std::string_view(data + pos, word.size()) == word;
}

void PdfLexer::SkipWhitespace() {
  while (pos < size) {
    unsigned char c = Peek();
    if (IsPdfWhitespace(c)) {
      ++pos;
    } else if (c == '%') {
      while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
}

namespace {

// The longest leading [sign] digits [. digits] of a token made only of signs,
// digits and points, as a locale-free decimal; 0 when it has no digit.
double DecimalValue(std::string_view token) {
  bool negative = false;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  std::size_t start = i;
  bool digit = false;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') { ++i; digit = true; }
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') { ++i; digit = true; }
  }
  if (!digit) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(token.data() + start, token.data() + i, value,
                                   std::chars_format::fixed);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for a double: overflow is infinite, underflow zero.
    std::string_view digits = token.substr(start, i - start);
    std::string_view whole = digits.substr(0, digits.find('.'));
    bool tiny = whole.find_first_not_of('0') == std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace

bool PdfLexer::ReadNumber(double& value) {
  SkipWhitespace();
  if (pos >= size) return false;
  const std::uint64_t start = pos;
  if (Peek() == '+' || Peek() == '-') ++pos;
  const std::uint64_t body = pos;
  while (pos < size && ((Peek() >= '0' && Peek() <= '9') || Peek() == '.')) ++pos;
  if (pos == body) {
    pos = start;
    return false;
  }
  value = DecimalValue(std::string_view(data + start, pos - start));
  return true;
}

bool PdfLexer::ReadName(std::string& name) {
  SkipWhitespace();
  if (pos >= size || Peek() != '/') return false;
  ++pos;
  const std::uint64_t start = pos;
  while (pos < size && !IsPdfDelimiter(Peek())) ++pos;
  name.assign(data + start, pos - start);
  return true;
}

bool PdfLexer::ReadLiteralString(std::string& text) {
  SkipWhitespace();
  if (pos >= size || Peek() != '(') return false;
  ++pos;
  text.clear();
  std::int64_t depth = 1;
  while (pos < size && depth >= 1) {
    char c = data[pos++];
    if (c == '\\') {
      if (pos >= size) break;
      char e = data[pos++];
      switch (e) {
        case '\n': break;
        case '\r':
          if (pos < size && data[pos] == '\n') ++pos;
          break;
        case 'n': text.push_back('\n'); break;
        case 'r': text.push_back('\r'); break;
        case 't': text.push_back('\t'); break;
        case 'b': text.push_back('\b'); break;
        case 'f': text.push_back('\f'); break;
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
          int value = e - '0';
          for (int k = 0; k < 2 && pos < size && data[pos] >= '0' && data[pos] <= '7'; ++k) {
            value = value * 8 + (data[pos++] - '0');
          }
          text.push_back(static_cast<char>(value & 0xFF));
          break;
        }
        default: text.push_back(e); break;  // \( \) \\ and unknown escapes
      }
    } else if (c == '(') {
      ++depth;
      text.push_back(c);
    } else if (c == ')') {
      if (--depth == 0) break;
      text.push_back(c);
    } else {
      text.push_back(c);
    }
  }
  return true;
}

namespace {

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // every other byte counts as the digit 0
}

}  // namespace

bool PdfLexer::ReadHexString(std::string& text) {
  SkipWhitespace();
  if (pos >= size || Peek() != '<') return false;
  if (pos + 1 < size && data[pos + 1] == '<') return false;
  ++pos;
  text.clear();
  int pending = -1;
  while (pos < size && Peek() != '>') {
    unsigned char c = Peek();
    ++pos;
    if (IsPdfWhitespace(c)) continue;
    int v = HexDigitValue(c);
    if (pending < 0) {
      pending = v;
    } else {
      text.push_back(static_cast<char>((pending << 4) | v));
      pending = -1;
    }
  }
  if (pending >= 0) text.push_back(static_cast<char>(pending << 4));
  if (pos < size) ++pos;
  return true;
}
