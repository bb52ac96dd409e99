/*
 * Searches backwards from the end of the data, parses what follows each keyword, keeps the
 * dictionaries that parse, and finally reverses the list into file order.
 */
#include "pdf/read/trailer_scan.h"

#include <algorithm>

#include "pdf/read/lenient_dictionary.h"

std::vector<FoundTrailer> FindTrailersByScan(std::string_view data) {
  static constexpr std::string_view kWord = "trailer";
  std::vector<FoundTrailer> found;
  std::size_t end = data.size();
  while (found.size() < kMaxScannedTrailers && end >= kWord.size()) {
    const std::size_t at = data.rfind(kWord, end - kWord.size());
    if (at == std::string_view::npos) break;
    // Moved before parsing, so a keyword without a readable dictionary is passed over and the
    // search still advances.
    end = at;
    const std::size_t start = at + kWord.size();
    PdfLexer lexer(data.substr(start, kTrailerScanBytes));
    lexer.SkipWhitespace();
    const std::uint64_t dictStart = lexer.pos;
    FoundTrailer trailer;
    if (!ParseDictionaryLenient(lexer, trailer.dictionary)) continue;
    trailer.offset = static_cast<std::int64_t>(start + dictStart);
    found.push_back(std::move(trailer));
  }
  std::reverse(found.begin(), found.end());
  return found;
}
