// The height of the input list's rows, from the fonts that actually draw a
// path: the window's font for Latin text and whatever font Qt falls back to
// for Chinese (the two differ where "Microsoft YaHei UI" is not installed).
#pragma once

class QWidget;

// The tallest ascent plus the deepest descent of the fonts that `list`'s font
// uses for Chinese and Latin text, plus the item view's vertical margins, in
// pixels. A row this tall shows an underscore or a descender in full.
int ListRowHeight(const QWidget& list);
