/*
 * Scans page content token by token to learn whether it stops inside a string that a text object
 * would show. It tracks whether the scan is between BT and ET and how many arrays and dictionaries
 * are open, and only a string without its end produces an ending. Comments, names and inline image
 * data are skipped so that brackets in them are not counted.
 */
#include "pdf/merge/cut_content.h"

#include "pdf/read/lexer.h"

namespace {

bool IsSpace(char c) { return IsPdfWhitespace(static_cast<unsigned char>(c)); }
bool IsDelimiter(char c) { return IsPdfDelimiter(static_cast<unsigned char>(c)); }

// Where inline image data that starts at `at` ends: past its "EI", or the
// end of the content when it has none.
std::size_t PastInlineImage(std::string_view content, std::size_t at) {
  for (std::size_t i = at; i + 2 <= content.size(); ++i) {
    // "EI" can occur by chance in binary image data, so it counts only with whitespace before it
    // and whitespace, a delimiter or the end after it.
    if (content.compare(i, 2, "EI") == 0 && i > at && IsSpace(content[i - 1]) &&
        (i + 2 == content.size() || IsSpace(content[i + 2]) || IsDelimiter(content[i + 2]))) {
      return i + 2;
    }
  }
  return content.size();
}

}  // namespace

std::string CutContentEnding(std::string_view content) {
  bool inText = false;
  int arrays = 0;
  int dictionaries = 0;  // a string in a property list is shown by nothing
  std::size_t i = 0;
  auto closing = [&](const char* string) {
    if (!inText || dictionaries > 0) return std::string();
    // "BT (Hel" gets ")Tj", "BT [(Hel" gets ")]TJ", and "BT <48" gets ">Tj".
    std::string ending = string;
    ending.append(static_cast<std::size_t>(arrays), ']');
    ending += arrays > 0 ? "TJ" : "Tj";
    return ending;
  };
  while (i < content.size()) {
    const char c = content[i];
    if (IsSpace(c)) {
      ++i;
    } else if (c == '%') {
      while (i < content.size() && content[i] != '\n' && content[i] != '\r') ++i;
    } else if (c == '(') {
      int depth = 0;
      for (; i < content.size(); ++i) {
        if (content[i] == '\\') {
          if (++i == content.size()) return "";  // cut inside an escape: what it meant is lost
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          // Unescaped parentheses nest inside a string, so only the one that brings the depth back
          // to 0 ends it.
          break;
        }
      }
      if (i == content.size()) return closing(")");
      ++i;
    } else if (c == '<' && i + 1 < content.size() && content[i + 1] == '<') {
      ++dictionaries;
      i += 2;
    } else if (c == '>' && i + 1 < content.size() && content[i + 1] == '>') {
      if (dictionaries > 0) --dictionaries;
      i += 2;
    } else if (c == '<') {
      const std::size_t end = content.find('>', i);
      if (end == std::string_view::npos) return closing(">");
      i = end + 1;
    } else if (c == '[') {
      ++arrays;
      ++i;
    } else if (c == ']') {
      if (arrays > 0) --arrays;
      ++i;
    } else if (c == '/') {
      for (++i; i < content.size() && !IsSpace(content[i]) && !IsDelimiter(content[i]);) ++i;
    } else if (IsDelimiter(c)) {
      // A stray delimiter, such as a lone ")", is stepped over; without this the loop would not
      // advance.
      ++i;
    } else {
      const std::size_t start = i;
      while (i < content.size() && !IsSpace(content[i]) && !IsDelimiter(content[i])) ++i;
      const std::string_view word = content.substr(start, i - start);
      if (word == "BT") {
        inText = true;
      } else if (word == "ET") {
        inText = false;
      } else if (word == "ID") {
        i = PastInlineImage(content, i);
      }
      // Numbers leave the array count alone, since they stand between the strings of a TJ array as
      // spacing.
      if (word != "ID" && !(word[0] >= '0' && word[0] <= '9') && word[0] != '-' && word[0] != '.' &&
          word[0] != '+') {
        arrays = 0;  // an operator ends any array before it
      }
    }
  }
  return "";
}
