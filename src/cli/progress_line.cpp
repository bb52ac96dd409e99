#include "cli/progress_line.h"

#include "cli/console.h"

std::size_t ProgressLine::Columns(std::u16string_view text) {
  std::size_t columns = 0;
  for (char16_t c : text) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // second half of a pair: counted with the first
    // Hangul Jamo, CJK punctuation to Yi, Hangul syllables, CJK compatibility
    // ideographs, full-width forms: the wide ranges our texts and names use.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    columns += wide ? 2 : 1;
  }
  return columns;
}

std::u16string ProgressLine::Render(std::u16string_view text, std::size_t previousColumns, bool inPlace) {
  std::u16string out;
  if (!inPlace) {
    out = text;
    out.push_back(u'\n');
    return out;
  }
  out.push_back(u'\r');
  out += text;
  const std::size_t columns = Columns(text);
  if (previousColumns > columns) out.append(previousColumns - columns, u' ');
  return out;
}

void ProgressLine::Show(std::u16string_view text) {
  WriteText(Stream::Err, Render(text, shownColumns_, inPlace_));
  if (inPlace_) {
    shownColumns_ = Columns(text);
    open_ = true;
  }
}

void ProgressLine::Finish() {
  if (!open_) return;
  WriteText(Stream::Err, u"\n");
  open_ = false;
  shownColumns_ = 0;
}
