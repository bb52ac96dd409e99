#include "pdf/read/lenient_dictionary.h"

#include <utility>

#include "pdf/read/parser.h"

namespace {

// Passes one token that cannot start a key: a lone delimiter byte, or a run
// of ordinary bytes. Always advances.
void PassToken(PdfLexer& lexer) {
  if (IsPdfDelimiter(lexer.Peek())) {
    ++lexer.pos;
    return;
  }
  while (!lexer.AtEnd() && !IsPdfDelimiter(lexer.Peek())) ++lexer.pos;
}

// True when the cursor, after white space, is where a key or the end of the
// dictionary may stand.
bool AtKeyOrEnd(PdfLexer lexer) {
  lexer.SkipWhitespace();
  return lexer.AtEnd() || lexer.Peek() == '/' || lexer.LookingAt(">>");
}

}  // namespace

bool ParseDictionaryLenient(PdfLexer& lexer, PdfObject& dictionary) {
  lexer.SkipWhitespace();
  if (!lexer.LookingAt("<<")) return false;
  lexer.pos += 2;
  dictionary = PdfObject();
  dictionary.kind = PdfKind::Dictionary;
  int repairs = 0;
  std::string key;
  bool haveKey = false;
  while (repairs <= kMaxDictionaryRepairs) {
    lexer.SkipWhitespace();
    if (lexer.AtEnd()) return true;
    if (lexer.LookingAt(">>")) {
      lexer.pos += 2;
      return true;
    }
    if (!haveKey) {
      if (lexer.Peek() != '/') {
        ++repairs;
        PassToken(lexer);
        continue;
      }
      lexer.ReadName(key);
      haveKey = true;
      continue;
    }
    const std::uint64_t valueStart = lexer.pos;
    PdfObject value;
    if (!ParseObject(lexer, value)) {
      ++repairs;
      lexer.pos = valueStart;
      PassToken(lexer);
      haveKey = false;
      continue;
    }
    if (value.kind == PdfKind::Name && !AtKeyOrEnd(lexer)) {
      // "/Broken /Root 1 0 R": the first key has no value, the name is the
      // next key.
      ++repairs;
      key = std::move(value.text);
      continue;
    }
    dictionary.entries.push_back(PdfDictEntry{std::move(key), std::move(value)});
    key.clear();
    haveKey = false;
  }
  return true;
}
