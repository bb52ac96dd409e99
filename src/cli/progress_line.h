// The command line's progress on standard error: one line per status text,
// or, when standard error is a terminal, one line rewritten in place with a
// carriage return.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ProgressLine {
 public:
  // `inPlace`: rewrite one line (a terminal) instead of adding lines.
  explicit ProgressLine(bool inPlace) : inPlace_(inPlace) {}

  void Show(std::u16string_view text);
  // Ends a line rewritten in place, so that what follows starts afresh.
  void Finish();

  // The text to write for `text` after a shown line `previousColumns` wide:
  // in place, "\r", the text, and spaces over what the previous line showed
  // beyond it; otherwise the text and a line feed.
  static std::u16string Render(std::u16string_view text, std::size_t previousColumns, bool inPlace);
  // Terminal columns of `text`: two for East Asian wide characters, one for
  // the rest.
  static std::size_t Columns(std::u16string_view text);

 private:
  bool inPlace_;
  std::size_t shownColumns_ = 0;
  bool open_ = false;
};
