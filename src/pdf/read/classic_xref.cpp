/*
 * Reads the table in one forgiving loop: it takes two numbers, then looks ahead on a copy of the
 * lexer for a type letter that tells an entry from a header. Headers set `next` and entries
 * advance it.
 */
#include "pdf/read/classic_xref.h"

#include <limits>

namespace {

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Passes the rest of the line (at least one byte).
void PassLine(PdfLexer& lexer) {
  ++lexer.pos;
  while (!lexer.AtEnd() && lexer.Peek() != '\n' && lexer.Peek() != '\r') ++lexer.pos;
}

}  // namespace

bool ReadClassicXrefTable(PdfLexer& lexer, XrefTable& table) {
  bool inSubsection = false;
  std::int64_t next = 0;  // number of the next entry
  for (;;) {
    lexer.SkipWhitespace();
    if (lexer.AtEnd()) return false;
    if (lexer.LookingAt("trailer")) return true;
    const std::uint64_t lineStart = lexer.pos;
    double a = 0;
    double b = 0;
    if (!lexer.ReadNumber(a) || !lexer.ReadNumber(b)) {
      // The first number may already be consumed, so rewind to pass over this line from its start.
      lexer.pos = lineStart;
      PassLine(lexer);
      continue;
    }
    PdfLexer type = lexer;
    type.SkipWhitespace();
    const bool typed = !type.AtEnd() && IsLetter(type.Peek()) && !type.LookingAt("trailer") &&
                       (type.pos + 1 >= type.size ||
                        IsPdfDelimiter(static_cast<unsigned char>(type.data[type.pos + 1])));
    if (!typed) {
      inSubsection = true;
      next = TruncateTo32(a);
      continue;
    }
    lexer.pos = type.pos + 1;
    if (!inSubsection) continue;  // an entry before any header cannot be numbered
    // Free entries use up a number too: after header "3 2", an f entry takes 3 and the n entry
    // behind it 4.
    const std::int64_t num = next++;
    if (type.Peek() != 'n') continue;
    // The 64-bit count can run past 2147483647, where entries are dropped instead of wrapping onto
    // other numbers.
    if (num < std::numeric_limits<std::int32_t>::min() || num > std::numeric_limits<std::int32_t>::max()) continue;
    table.emplace(static_cast<std::int32_t>(num), XrefEntry{1, TruncateTo64(a), TruncateTo32(b)});
  }
}
