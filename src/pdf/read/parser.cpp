/*
 * Reads one PDF value at a lexer's cursor by recursive descent. ParseAt chooses by the first byte
 * and either reads a simple value or hands over to the array or dictionary reader, which call it
 * again one level deeper for their contents. All of them move the same cursor and draw on the same
 * valuesLeft budget, so a failure inside a container fails everything around it.
 */
#include "pdf/read/parser.h"

#include <string_view>

#include "pdf/read/limits.h"

namespace {

bool ParseAt(PdfLexer& lexer, PdfObject& object, int depth);

// A bare word no value starts with, inside an array or a dictionary ("trUe"
// after a flipped bit, a writer's private keyword): read as a string of its
// bytes, so that one damaged value does not cost the whole object. The
// keywords that end an object or a file section still fail it.
bool ParseUnknownWord(PdfLexer& lexer, PdfObject& object) {
  const std::uint64_t start = lexer.pos;
  while (!lexer.AtEnd() && !IsPdfWhitespace(lexer.Peek()) && !IsPdfDelimiter(lexer.Peek())) ++lexer.pos;
  const std::string_view word(lexer.data + start, lexer.pos - start);
  for (std::string_view ending : {"obj", "endobj", "stream", "endstream", "xref", "trailer", "startxref"}) {
    if (word == ending) {
      // The cursor goes back to the start of the keyword, so it is not consumed by the failed
      // read.
      lexer.pos = start;
      return false;
    }
  }
  // The cursor is on a delimiter such as ')' here. Accepting an empty word would add a string
  // without moving the cursor, and an array would repeat that until valuesLeft ran out.
  if (word.empty()) return false;
  object.kind = PdfKind::String;
  object.text = std::string(word);
  return true;
}

bool ParseArrayAt(PdfLexer& lexer, PdfObject& object, int depth) {
  ++lexer.pos;  // '['
  object.kind = PdfKind::Array;
  for (;;) {
    lexer.SkipWhitespace();
    if (lexer.AtEnd()) return false;
    if (lexer.Peek() == ']') {
      ++lexer.pos;
      return true;
    }
    PdfObject item;
    if (!ParseAt(lexer, item, depth + 1)) return false;
    object.items.push_back(std::move(item));
  }
}

bool ParseDictionaryAt(PdfLexer& lexer, PdfObject& object, int depth) {
  lexer.SkipWhitespace();
  if (!lexer.LookingAt("<<")) return false;
  lexer.pos += 2;
  object.kind = PdfKind::Dictionary;
  for (;;) {
    lexer.SkipWhitespace();
    if (lexer.LookingAt(">>")) {
      lexer.pos += 2;
      return true;
    }
    if (lexer.AtEnd() || lexer.Peek() != '/') return false;
    PdfDictEntry entry;
    if (!lexer.ReadName(entry.key)) return false;
    if (!ParseAt(lexer, entry.value, depth + 1)) return false;
    object.entries.push_back(std::move(entry));
  }
}

// Reads ahead and backs up: '12 0 R' becomes a reference with refNum 12 and refGen 0, while in
// '[12 0 5]' no R follows the second number, so the cursor returns to just after 12 and 0 is read
// again as its own item.
bool ParseNumberOrReference(PdfLexer& lexer, PdfObject& object) {
  const std::uint64_t start = lexer.pos;
  double a = 0;
  if (!lexer.ReadNumber(a)) {
    lexer.pos = start;
    return false;
  }
  const std::uint64_t afterA = lexer.pos;
  double b = 0;
  if (lexer.ReadNumber(b)) {
    lexer.SkipWhitespace();
    if (!lexer.AtEnd() && lexer.Peek() == 'R') {
      ++lexer.pos;
      object.kind = PdfKind::Reference;
      object.refNum = TruncateTo32(a);
      object.refGen = TruncateTo32(b);
      return true;
    }
  }
  lexer.pos = afterA;
  object.kind = PdfKind::Number;
  object.number = a;
  return true;
}

bool ParseAt(PdfLexer& lexer, PdfObject& object, int depth) {
  lexer.SkipWhitespace();
  // Nested values take from this budget too, so it bounds the total number of values, while the
  // depth checks below bound only the recursion.
  if (lexer.AtEnd() || lexer.valuesLeft == 0) return false;
  --lexer.valuesLeft;
  switch (lexer.Peek()) {
    case '(':
      object.kind = PdfKind::String;
      return lexer.ReadLiteralString(object.text);
    case '/':
      object.kind = PdfKind::Name;
      return lexer.ReadName(object.text);
    case '<':
      if (lexer.LookingAt("<<")) {
        if (depth >= kMaxPdfNesting) return false;
        return ParseDictionaryAt(lexer, object, depth);
      }
      object.kind = PdfKind::String;
      return lexer.ReadHexString(object.text);
    case '[':
      if (depth >= kMaxPdfNesting) return false;
      return ParseArrayAt(lexer, object, depth);
    case 't':
      if (lexer.LookingAt("true")) {
        lexer.pos += 4;
        object.kind = PdfKind::Boolean;
        object.boolValue = true;
        return true;
      }
      break;
    case 'f':
      if (lexer.LookingAt("false")) {
        lexer.pos += 5;
        object.kind = PdfKind::Boolean;
        object.boolValue = false;
        return true;
      }
      break;
    case 'n':
      if (lexer.LookingAt("null")) {
        lexer.pos += 4;
        object.kind = PdfKind::Null;
        return true;
      }
      break;
    default:
      break;
  }
  // Words that begin with t, f or n but match no keyword arrive here as well. At depth 0 an
  // unknown word fails the parse instead of becoming a string.
  if (ParseNumberOrReference(lexer, object)) return true;
  return depth > 0 && ParseUnknownWord(lexer, object);
}

}  // namespace

bool ParseObject(PdfLexer& lexer, PdfObject& object) { return ParseAt(lexer, object, 0); }

// Enters below ParseAt, so the outermost dictionary takes nothing from valuesLeft; its values do,
// starting at depth 1.
bool ParseDictionary(PdfLexer& lexer, PdfObject& object) {
  return ParseDictionaryAt(lexer, object, 0);
}
