// The main window's geometry for any client size and any DPI: the table in
// window_layout.h is the layout at 100 % and at the start size; this lays the
// same controls out in a larger client area, or a smaller one down to the
// minimum. All sizes here are in 96-dpi units (device-independent pixels);
// ScaleToDpi turns them into a screen's pixels. Nothing here depends on a
// toolkit: both window shells call it from their resize handlers.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "app/window_layout.h"

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  friend constexpr bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct LayoutSize {
  int width = 0, height = 0;
  friend constexpr bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

// The width, in 96-dpi units, each control needs to show its text whole
// (the measured text with the shell's font plus the control's own frame,
// check mark or padding); zero leaves the table's width. A control is never
// made narrower than in the table.
struct TextWidths {
  std::array<int, kControlCount> width{};
  int& operator[](ControlId id) { return width[static_cast<int>(id)]; }
  int operator[](ControlId id) const { return width[static_cast<int>(id)]; }
};

// Every control's rectangle, in 96-dpi units.
struct WindowGeometry {
  std::array<LayoutRect, kControlCount> rect{};
  const LayoutRect& operator[](ControlId id) const { return rect[static_cast<int>(id)]; }
  LayoutRect& operator[](ControlId id) { return rect[static_cast<int>(id)]; }
};

// The list keeps at least this many rows of kListRowHeight, inside a frame
// of kListFrame (both edges together).
inline constexpr int kListMinimumRows = 6;
inline constexpr int kListRowHeight = 20;
inline constexpr int kListFrame = 4;

// The smallest client size at which every control keeps its size and spacing
// and the list shows kListMinimumRows rows.
LayoutSize MinimumClientSize(const TextWidths& widths = {});

// The size the window opens at: the table's client size, or the minimum when
// the measured texts need more.
LayoutSize StartClientSize(const TextWidths& widths = {});

// Every control laid out in a client area of `client` (raised to the minimum
// first). The top row's buttons keep the table's order and gaps from the left,
// the options button the right margin; the list takes every extra width and
// height; the bottom rows keep their order and spacing below the list, the
// progress bar reaching to the list's right edge, the two status lines as
// wide as the list. MinimumClientSize's size with no widths gives the table.
WindowGeometry LayOutWindow(LayoutSize client, const TextWidths& widths = {});

// `value` 96-dpi units in pixels at `dpi`, rounded half away from zero.
int ScaleToDpi(int value, int dpi);
// The inverse, rounded the same way: pixels at `dpi` in 96-dpi units.
int UnscaleFromDpi(int pixels, int dpi);
// Both edges scaled, so that neighbours that touch or keep a gap at 96 dpi
// still do at every DPI.
LayoutRect ScaleToDpi(const LayoutRect& rect, int dpi);
// A width in pixels at `dpi` in 96-dpi units, rounded up: a text measured in
// pixels never gets less room than it needs.
int UnscaleWidthUp(int pixels, int dpi);

// A file's row in the list: its name first, then the folder it is in.
inline constexpr std::u16string_view kRowFolderSeparator = u" — ";
inline constexpr char16_t kEllipsis = u'…';

// The text width of a string in pixels with the font the shell draws it in.
using TextMeasure = std::function<int(std::u16string_view text)>;

struct RowParts {
  std::u16string name;    // after the last separator (the whole path when none)
  std::u16string folder;  // before it, without a trailing separator unless it is
                          // a root ("C:\", "/"); empty when the path has none
};
RowParts SplitRowPath(std::u16string_view path);

// "name — folder", or the name alone when there is no folder.
std::u16string ListRowText(std::u16string_view path);

// ListRowText with the folder shortened in its middle (start and end kept
// around kEllipsis) until the whole row measures at most `maxWidth`. The
// name is never shortened: when even the name and "— …" do not fit, the row
// is the name, the separator and the ellipsis. Surrogate pairs stay whole.
std::u16string ListRowText(std::u16string_view path, int maxWidth, const TextMeasure& measure);

// `text` shortened in the middle to measure at most `maxWidth`; the text
// itself when it fits; kEllipsis alone when nothing else does.
std::u16string ElideMiddle(std::u16string_view text, int maxWidth, const TextMeasure& measure);
