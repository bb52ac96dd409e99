/*
 * Finds the header by a bounded byte search and tests a candidate section offset with a temporary
 * lexer.
 */
#include "pdf/read/pdf_header.h"

#include "pdf/read/lexer.h"

std::int64_t FindPdfHeader(std::string_view data) {
  // The marker has five bytes, so four extra let one starting at 1023 still match.
  const std::string_view window = data.substr(0, static_cast<std::size_t>(kHeaderSearchWindow) + 4);
  const std::size_t at = window.find("%PDF-");
  if (at == std::string_view::npos || at >= static_cast<std::size_t>(kHeaderSearchWindow)) return -1;
  return static_cast<std::int64_t>(at);
}

bool SectionStartsAt(std::string_view data, std::int64_t offset) {
  if (offset < 0 || offset >= static_cast<std::int64_t>(data.size())) return false;
  PdfLexer lexer(data.substr(static_cast<std::size_t>(offset)));
  if (lexer.LookingAt("xref")) return true;
  // ReadNumber passes leading white space, so the first byte is checked here.
  if (lexer.Peek() < '0' || lexer.Peek() > '9') return false;
  double num = 0;
  double gen = 0;
  if (!lexer.ReadNumber(num) || !lexer.ReadNumber(gen)) return false;
  lexer.SkipWhitespace();
  return lexer.LookingAt("obj");
}
