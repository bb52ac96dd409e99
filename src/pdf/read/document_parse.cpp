// Reading one indirect object at a file offset: its 'N G obj' header, the
// value, and a stream's data located by its Length or, when the Length does
// not fit, by the next "endstream". Every parse counts against the
// document's parse budget.
#include "pdf/read/document.h"

#include <algorithm>

#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "pdf/read/parser.h"

namespace {

constexpr std::string_view kEndstream = "endstream";

// True when the lexer is at `word`, or at a word of as many lowercase
// letters that is `word` with two letters swapped or one letter changed
// ("ojb", "obk", "straem"): a flipped bit or a careless edit in a keyword
// does not lose the object. The word must end where `word` would.
bool AtKeyword(const PdfLexer& lexer, std::string_view word) {
  if (lexer.LookingAt(word)) return true;
  if (lexer.size - lexer.pos < word.size()) return false;
  const std::string_view at(lexer.data + lexer.pos, word.size());
  const std::uint64_t after = lexer.pos + word.size();
  if (after < lexer.size) {
    const unsigned char next = static_cast<unsigned char>(lexer.data[after]);
    if (!IsPdfWhitespace(next) && !IsPdfDelimiter(next)) return false;
  }
  std::size_t differ = 0, first = 0, second = 0;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (at[k] < 'a' || at[k] > 'z') return false;
    if (at[k] == word[k]) continue;
    if (++differ == 1) first = k;
    if (differ == 2) second = k;
  }
  if (differ == 1) return true;
  return differ == 2 && second == first + 1 && at[first] == word[second] && at[second] == word[first];
}

}  // namespace

bool PdfDocument::OverParseBudget() const {
  if (reanswering_) return false;
  return parsedBytes_ > kParseBudgetFactor * (data_.size() + decodedBytes_) + kParseBudgetSlack;
}

std::int64_t PdfDocument::FindEndstream(std::int64_t from) {
  if (!endstreamsIndexed_) {
    endstreams_.clear();
    std::string_view all(data_);
    for (std::size_t at = all.find(kEndstream); at != std::string_view::npos;
         at = all.find(kEndstream, at + 1)) {
      endstreams_.push_back(static_cast<std::int64_t>(at));
    }
    endstreamsIndexed_ = true;
  }
  auto it = std::lower_bound(endstreams_.begin(), endstreams_.end(), from);
  return it == endstreams_.end() ? -1 : *it;
}

bool PdfDocument::ParseObjectAt(std::int64_t offset, PdfObject& object, std::int32_t* headerNumber) {
  if (!ParseIndirectAt(offset, object, true, headerNumber)) return false;
  DecryptParsed(offset, object);
  return true;
}

bool PdfDocument::ParseIndirectAt(std::int64_t offset, PdfObject& object, bool copyStreamData,
                                  std::int32_t* headerNumber, std::int64_t* end) {
  const std::int64_t size = static_cast<std::int64_t>(data_.size());
  if (offset < 0 || offset >= size || OverParseBudget()) return false;
  PdfLexer lexer(data_.data() + offset, static_cast<std::uint64_t>(size - offset));
  double num = 0;
  double gen = 0;
  bool header = lexer.ReadNumber(num) && lexer.ReadNumber(gen);
  if (header) {
    lexer.SkipWhitespace();
    header = AtKeyword(lexer, "obj");
  }
  if (!header) {
    parsedBytes_ += lexer.pos;
    return false;
  }
  lexer.pos += 3;
  if (headerNumber) *headerNumber = TruncateTo32(num);
  // The same bytes fail the same way: many entries naming one offset whose
  // object cannot be parsed (too many values, say) cost one parse, not one each.
  if (unparsableOffsets_.count(offset) != 0) return false;
  object = PdfObject();
  lexer.valuesLeft = kMaxValuesPerObject;
  const bool parsed = ParseObject(lexer, object);
  parsedBytes_ += lexer.pos;
  if (!parsed) {
    unparsableOffsets_.insert(offset);
    return false;
  }
  if (object.kind != PdfKind::Dictionary) return true;

  lexer.SkipWhitespace();
  if (!AtKeyword(lexer, "stream")) return true;
  lexer.pos += 6;
  if (!lexer.AtEnd() && lexer.Peek() == '\r') ++lexer.pos;
  if (!lexer.AtEnd() && lexer.Peek() == '\n') ++lexer.pos;
  const std::int64_t start = offset + static_cast<std::int64_t>(lexer.pos);

  std::int64_t length = -1;
  if (const PdfDictEntry* e = DictFind(object, "Length")) {
    if (e->value.kind == PdfKind::Number) {
      length = TruncateTo64(e->value.number);
    } else if (e->value.kind == PdfKind::Reference) {
      PdfObject resolved = GetObject(e->value.refNum);
      if (resolved.kind == PdfKind::Number) length = TruncateTo64(resolved.number);
    }
  }
  // A Length is trusted when "endstream" follows the data it declares;
  // damaged and hand-edited files often declare 0, or the length before an
  // edit. With no "endstream" anywhere after (a cut-off file) it is all
  // there is to go by.
  const bool lengthFits = length >= 0 && length <= size - start;
  if (lengthFits && (EndstreamFollows(start + length) || FindEndstream(start) < 0)) {
    if (copyStreamData) {
      object.streamData = data_.Slice(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
      parsedBytes_ += static_cast<std::uint64_t>(length);
    }
    if (end) *end = start + length;
  } else {
    // No usable Length: the data runs to "endstream", without the line end
    // writers put before it.
    std::int64_t dataEnd = FindEndstream(start);
    if (dataEnd >= 0) {
      if (end) *end = dataEnd;
    } else {
      // A file cut off inside the stream: what is left is the data (a font
      // or an image cut short still draws most of a page).
      dataEnd = size;
    }
    while (dataEnd > start && (data_[static_cast<std::size_t>(dataEnd - 1)] == '\r' ||
                               data_[static_cast<std::size_t>(dataEnd - 1)] == '\n')) {
      --dataEnd;
    }
    if (copyStreamData) {
      object.streamData = data_.Slice(static_cast<std::size_t>(start), static_cast<std::size_t>(dataEnd - start));
      parsedBytes_ += static_cast<std::uint64_t>(dataEnd - start);
    }
  }
  object.kind = PdfKind::Stream;
  return true;
}

bool PdfDocument::EndstreamFollows(std::int64_t at) const {
  if (at < 0 || at > static_cast<std::int64_t>(data_.size())) return false;
  PdfLexer lexer(data_.data() + at, data_.size() - static_cast<std::uint64_t>(at));
  while (!lexer.AtEnd() && IsPdfWhitespace(lexer.Peek())) ++lexer.pos;
  return lexer.LookingAt(kEndstream);
}

