/*
 * Turns the text of OFD attributes and child elements into numbers, boxes, matrices, ids and
 * flags, with std::from_chars doing the digits so that no locale plays a part. The list readers
 * take tokens off a shrinking view and hand them to ParseNumber; boxes and matrices are then
 * filled from the first numbers of such a list. Output parameters are written only on success, and
 * the helpers over an element answer with a fallback, zero or an empty view instead of an error.
 */
#include "ofd/ofd_values.h"

#include <charconv>
#include <cmath>

#include "ofd/ofd_limits.h"

// Points are row vectors, so m acts first: scaling by 2 and then moving by 10 gives e = 10, and x
// = 1 lands on 12.
OfdMatrix Multiply(const OfdMatrix& m, const OfdMatrix& n) {
  return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

namespace {

// A comma separates like white space, so "1,2 3" is three tokens.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// The next token of `text`, consumed.
std::string_view NextToken(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  std::size_t j = i;
  while (j < text.size() && !IsSpace(text[j])) ++j;
  const std::string_view token = text.substr(i, j - i);
  // With nothing but separators left, both the token and the rest become empty; callers take the
  // empty token as the end.
  text.remove_prefix(j);
  return token;
}

}  // namespace

bool ParseNumber(std::string_view text, double& value) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // ".5" and "5." are written by some producers; from_chars takes both.
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a number ("12mm" fails), and the "inf" and "nan" that from_chars reads
  // are refused.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::vector<double> ParseNumbers(std::string_view text) {
  std::vector<double> out;
  for (std::string_view token = NextToken(text); !token.empty(); token = NextToken(text)) {
    double v;
    if (!ParseNumber(token, v)) break;
    out.push_back(v);
  }
  return out;
}

bool ParseBox(std::string_view text, OfdBox& box) {
  const std::vector<double> v = ParseNumbers(text);
  if (v.size() < 4) return false;
  box = {v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseMatrix(std::string_view text, OfdMatrix& matrix) {
  const std::vector<double> v = ParseNumbers(text);
  if (v.size() < 6) return false;
  matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

std::vector<double> ParseDeltas(std::string_view text) {
  std::vector<double> out;
  for (std::string_view token = NextToken(text); !token.empty(); token = NextToken(text)) {
    double v;
    if (token == "g" || token == "G") {
      double count, step;
      if (!ParseNumber(NextToken(text), count) || !ParseNumber(NextToken(text), step)) break;
      // "g 3 5 2" gives 5 5 5 2. The cap is tested inside the loop too, so a huge count stops
      // early; zero or a negative count adds nothing.
      for (double i = 0; i < count && out.size() < kMaxOfdDeltaSteps; ++i) out.push_back(step);
    } else if (ParseNumber(token, v)) {
      out.push_back(v);
    } else {
      break;
    }
    if (out.size() >= kMaxOfdDeltaSteps) break;
  }
  return out;
}

double NumberAttribute(const platform::XmlElement& e, std::string_view name, double fallback) {
  double v;
  const std::string* text = e.Attribute(name);
  return text && ParseNumber(*text, v) ? v : fallback;
}

std::uint32_t IdAttribute(const platform::XmlElement& e, std::string_view name) {
  const std::string* text = e.Attribute(name);
  if (!text) return 0;
  std::string_view t = *text;
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Digits followed by other text still count ("12abc" is 12); a minus sign or an overflow gives
  // 0, the same as an absent attribute.
  return ec == std::errc{} ? v : 0;
}

bool BoolAttribute(const platform::XmlElement& e, std::string_view name, bool fallback) {
  const std::string* text = e.Attribute(name);
  if (!text) return fallback;
  if (*text == "true" || *text == "1") return true;
  if (*text == "false" || *text == "0") return false;
  return fallback;
}

// Unlike IsSpace this keeps commas and drops all control characters. The unsigned casts keep UTF-8
// bytes from comparing as negative and being trimmed.
std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string_view ChildText(const platform::XmlElement& e, std::string_view name) {
  const platform::XmlElement* c = e.Child(name);
  return c ? TrimSpace(c->text) : std::string_view{};
}

std::string_view TextAttribute(const platform::XmlElement& e, std::string_view name) {
  const std::string* text = e.Attribute(name);
  return text ? std::string_view(*text) : std::string_view{};
}
