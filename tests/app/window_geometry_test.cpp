/*
 * Checks the layout, row text and placement functions with plain numbers, without a window or a
 * shell. The layout cases run LayOutWindow for a client size and compare the result with the
 * control table or with the layout at the start size, so they mostly state differences and not
 * absolute positions. The remaining cases cover rounding between layout units and pixels, the
 * shortening of a long folder in a list row, and the saved placement, from its text form to the
 * check against the screens present.
 */
#include "app/window_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One pixel per code unit, three for the ellipsis: easy to count by eye.
int CountWidth(std::u16string_view text) {
  int width = 0;
  // Counts code units and not characters, so a surrogate pair is two wide, one for each half.
  for (char16_t c : text) width += c == kEllipsis ? 3 : 1;
  return width;
}

LayoutRect TableRect(ControlId id) {
  // The pointer is used unchecked: the id must be in the table, since FindControl returns null for
  // one that is not.
  const ControlLayout& c = *FindControl(id);
  return LayoutRect{c.x, c.y, c.width, c.height};
}

bool Overlap(const LayoutRect& a, const LayoutRect& b) {
  // Strict comparisons, so rectangles that only share an edge do not overlap: one from 0 to 10 and
  // one starting at 10 are apart.
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// Every pair of controls apart and inside the client area.
void ExpectDisjointInside(const WindowGeometry& g, LayoutSize client) {
  for (int i = 0; i < kControlCount; ++i) {
    const LayoutRect& a = g.rect[static_cast<std::size_t>(i)];
    EXPECT_GE(a.x, 0) << i;
    EXPECT_GE(a.y, 0) << i;
    EXPECT_LE(a.Right(), client.width) << i;
    EXPECT_LE(a.Bottom(), client.height) << i;
    EXPECT_GT(a.width, 0) << i;
    // Starts after i, so each pair is tested once and no control is tested against itself.
    for (int j = i + 1; j < kControlCount; ++j)
      EXPECT_FALSE(Overlap(a, g.rect[static_cast<std::size_t>(j)])) << i << " overlaps " << j;
  }
}

// At the start size the layout must reproduce the table exactly. This ties the table to the layout
// that the cases below use as their base.
TEST(WindowGeometry, StartSizeIsTheTable) {
  EXPECT_EQ(StartClientSize(), (LayoutSize{kClientWidth, kClientHeight}));
  const WindowGeometry g = LayOutWindow(StartClientSize());
  for (const ControlLayout& c : kControls) EXPECT_EQ(g[c.id], TableRect(c.id)) << static_cast<int>(c.id);
}

TEST(WindowGeometry, ExtraSpaceGoesToTheListAndRowsKeepOrderAndGaps) {
  const LayoutSize start = StartClientSize();
  const WindowGeometry base = LayOutWindow(start);
  struct Case {
    const char* name;
    LayoutSize client;
  } cases[] = {{"wider", {start.width + 300, start.height}},
               {"taller", {start.width, start.height + 250}},
               {"both", {start.width + 1, start.height + 777}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowGeometry g = LayOutWindow(c.client);
    // For "both" this gives dw 1 and dh 777: the list must become 1 wider and 777 taller, and the
    // controls below it must move down by 777. For "taller" dw is 0, so no width may change.
    const int dw = c.client.width - start.width, dh = c.client.height - start.height;
    EXPECT_EQ(g[ControlId::FileList].width, base[ControlId::FileList].width + dw);
    EXPECT_EQ(g[ControlId::FileList].height, base[ControlId::FileList].height + dh);
    for (const ControlLayout& t : kControls) {
      const LayoutRect& r = g[t.id];
      const LayoutRect& b = base[t.id];
      if (t.id == ControlId::FileList) continue;
      // The top row stays put; the options button keeps the right margin.
      if (b.y < base[ControlId::FileList].y) {
        EXPECT_EQ(r.x, t.id == ControlId::Options ? b.x + dw : b.x);
        EXPECT_EQ(r.y, b.y);
        EXPECT_EQ(r.width, b.width);
        continue;
      }
      // Below the list: moved down with it, same left edges; the progress bar
      // and the two status lines widen with it.
      EXPECT_EQ(r.y, b.y + dh);
      EXPECT_EQ(r.x, b.x);
      EXPECT_EQ(r.height, b.height);
      const bool widens = t.id == ControlId::Progress || t.id == ControlId::Status ||
                          t.id == ControlId::SupportNote;
      EXPECT_EQ(r.width, widens ? b.width + dw : b.width);
    }
    ExpectDisjointInside(g, c.client);
  }
}

TEST(WindowGeometry, MinimumKeepsSixRowsAndEveryControlWhole) {
  const LayoutSize minimum = MinimumClientSize();
  // The list can give up height, so the minimum must be lower than the start size. The rows of
  // controls cannot shrink the same way, so the minimum width may equal the table's.
  EXPECT_LE(minimum.width, kClientWidth);
  EXPECT_LT(minimum.height, kClientHeight);
  // Asking for less than the minimum gives the minimum.
  const WindowGeometry g = LayOutWindow(LayoutSize{100, 100});
  // Compares the rectangles of all controls at once, so the clamped size must give the same layout
  // as asking for the minimum itself.
  EXPECT_EQ(g.rect, LayOutWindow(minimum).rect);
  EXPECT_EQ(g[ControlId::FileList].height, kListMinimumRows * kListRowHeight + kListFrame);
  // The list and the progress bar are left out because they may be narrower than the table here;
  // the others must keep at least their table width.
  for (const ControlLayout& t : kControls)
    if (t.id != ControlId::FileList && t.id != ControlId::Progress) {
      EXPECT_GE(g[t.id].width, t.width);
    }
  ExpectDisjointInside(g, minimum);
}

TEST(WindowGeometry, MeasuredTextsWidenTheirControlsAndPushTheRowOn) {
  TextWidths widths;
  widths[ControlId::MergeNameLabel] = 120;  // the table gives 88
  widths[ControlId::AddFolder] = 110;       // 88
  widths[ControlId::MoveUp] = 10;           // narrower than the table: ignored
  const LayoutSize minimum = MinimumClientSize(widths);
  // The button row grows by 110 - 88 = 22 and sets the new minimum width. The merge row grows by
  // 120 - 88 = 32 but has room to spare, so it does not widen the window.
  EXPECT_EQ(minimum.width, kClientWidth + 22);
  EXPECT_EQ(StartClientSize(widths), (LayoutSize{kClientWidth + 22, kClientHeight}));
  const WindowGeometry g = LayOutWindow(StartClientSize(widths), widths);
  const WindowGeometry base = LayOutWindow(StartClientSize());
  EXPECT_EQ(g[ControlId::MergeNameLabel].width, 120);
  // Controls to the right of a widened one move by its whole growth: 32 behind the label here, 22
  // behind AddFolder below.
  EXPECT_EQ(g[ControlId::MergeName].x, base[ControlId::MergeName].x + 32);
  EXPECT_EQ(g[ControlId::Convert].x, base[ControlId::Convert].x + 32);
  EXPECT_EQ(g[ControlId::AddFolder].width, 110);
  EXPECT_EQ(g[ControlId::RemoveSelected].x, base[ControlId::RemoveSelected].x + 22);
  EXPECT_EQ(g[ControlId::MoveUp].width, base[ControlId::MoveUp].width);
  // The widened row still leaves a gap of 6 before the options button, so the 22 added to the
  // window are exactly what the row needed.
  EXPECT_EQ(g[ControlId::MoveBottom].Right() + 6, g[ControlId::Options].x);
  ExpectDisjointInside(g, StartClientSize(widths));
}

TEST(WindowGeometry, ScalingRoundsAndKeepsNeighboursTouching) {
  // The factor is dpi / 96, rounded to nearest with halves away from zero: 15 at 144 is 22.5 and
  // gives 23, and -15 gives -23. Going back, 23 * 96 / 144 is 15.33 and gives 15, so each value
  // survives the round trip.
  struct Case {
    int value, dpi, pixels;
  } cases[] = {{780, 96, 780}, {780, 144, 1170}, {780, 192, 1560}, {15, 144, 23},
               {15, 120, 19},  {-15, 144, -23},  {1, 168, 2},       {0, 192, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.pixels) << c.value << " at " << c.dpi;
    EXPECT_EQ(UnscaleFromDpi(c.pixels, c.dpi), c.value) << c.pixels << " at " << c.dpi;
  }
  EXPECT_EQ(UnscaleWidthUp(91, 96), 91);
  EXPECT_EQ(UnscaleWidthUp(181, 192), 91);  // 90.5 needs 91, not 90
  // Two rectangles one unit apart stay apart, touching ones keep touching.
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    const LayoutRect a = ScaleToDpi(LayoutRect{7, 3, 5, 5}, dpi);
    const LayoutRect touching = ScaleToDpi(LayoutRect{12, 3, 5, 5}, dpi);
    const LayoutRect apart = ScaleToDpi(LayoutRect{13, 3, 5, 5}, dpi);
    EXPECT_EQ(a.Right(), touching.x) << dpi;
    EXPECT_LT(a.Right(), apart.x) << dpi;
  }
}

TEST(ListRowText, NameFirstThenFolder) {
  struct Case {
    std::u16string_view path, name, folder, row;
  } cases[] = {
      {u"C:\\报告\\2024\\年度.docx", u"年度.docx", u"C:\\报告\\2024", u"年度.docx — C:\\报告\\2024"},
      {u"/home/u/a.png", u"a.png", u"/home/u", u"a.png — /home/u"},
      {u"C:\\a.pdf", u"a.pdf", u"C:\\", u"a.pdf — C:\\"},
      {u"/a.pdf", u"a.pdf", u"/", u"a.pdf — /"},
      {u"\\\\server\\share\\b.pdf", u"b.pdf", u"\\\\server\\share", u"b.pdf — \\\\server\\share"},
      {u"mixed/sep\\c.jpg", u"c.jpg", u"mixed/sep", u"c.jpg — mixed/sep"},
      {u"bare.pdf", u"bare.pdf", u"", u"bare.pdf"},
  };
  for (const Case& c : cases) {
    const RowParts parts = SplitRowPath(c.path);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(ListRowText(c.path), c.row);
  }
}

TEST(ListRowText, LongFolderElidedInTheMiddleNameKept) {
  // The full row is 44 wide: 8 for the name, 3 for the dash with its spaces and 33 for the folder.
  // It fits in 1000 and has to be shortened for 20.
  const std::u16string path = u"/aaaaaaaaaa/bbbbbbbbbb/cccccccccc/name.pdf";
  // Fits whole.
  EXPECT_EQ(ListRowText(path, 1000, CountWidth), ListRowText(path));
  // "name.pdf — " is 11 wide and the ellipsis 3: 20 leaves six of the folder,
  // three from each end.
  const std::u16string row = ListRowText(path, 20, CountWidth);
  EXPECT_EQ(row, u"name.pdf — /aa…ccc");
  EXPECT_LE(CountWidth(row), 20);
  // No room for any of the folder: the name stays whole all the same.
  EXPECT_EQ(ListRowText(path, 5, CountWidth), u"name.pdf — …");
}

TEST(ListRowText, ElisionNeverSplitsASurrogatePair) {
  // U+1F4C1 (a folder sign) as a pair at both cut points.
  const std::u16string text = u"ab\U0001F4C1cd\U0001F4C1ef";  // 10 code units
  // Runs from 3, where only the ellipsis fits, to 12, more than the whole text needs. In between,
  // a cut after three units from the front would fall inside the first pair, and one before the
  // last three inside the second.
  for (int width = 3; width < 13; ++width) {
    const std::u16string out = ElideMiddle(text, width, CountWidth);
    // An upper bound only: leaving out a whole pair can make the result narrower than the width
    // allows.
    EXPECT_LE(CountWidth(out), width) << width;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const bool high = out[i] >= 0xD800 && out[i] <= 0xDBFF;
      const bool low = out[i] >= 0xDC00 && out[i] <= 0xDFFF;
      if (high) {
        EXPECT_TRUE(i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) << width;
      }
      if (low) {
        EXPECT_TRUE(i > 0 && out[i - 1] >= 0xD800 && out[i - 1] <= 0xDBFF) << width;
      }
    }
  }
  EXPECT_EQ(ElideMiddle(text, 10, CountWidth), text);
  // A width below the ellipsis's own 3 still gives the ellipsis, so in this case the result is
  // wider than asked.
  EXPECT_EQ(ElideMiddle(text, 1, CountWidth), std::u16string(1, kEllipsis));
}

}  // namespace

#include "app/window_placement.h"

namespace {

TEST(WindowPlacement, TextRoundTripsAndBadTextIsNone) {
  // A negative position is valid, since a screen can lie to the left of the main one; a negative
  // or zero size is not.
  const LayoutRect r{-1910, 20, 800, 640};
  EXPECT_EQ(FormatPlacement(r), u"-1910,20,800,640");
  EXPECT_EQ(ParsePlacement(FormatPlacement(r)), r);
  // Refused as a whole, with no partial result: too few or too many numbers, a zero or negative
  // size, a space, letters, a number too large for a 32-bit int and a full-width digit.
  for (std::u16string_view bad : {u"", u"1,2,3", u"1,2,3,4,5", u"1,2,0,4", u"1,2,3,-4", u"1, 2,3,4", u"a,b,c,d",
                                  u"1,2,3,99999999999", u"１,2,3,4"})
    EXPECT_FALSE(ParsePlacement(bad).has_value()) << bad.size();
}

TEST(WindowPlacement, RestoredOnlyOnAPresentScreen) {
  const LayoutRect screens[] = {{0, 0, 1280, 760}, {1280, 0, 1920, 1040}};
  // The window must lie whole on one screen and be no smaller than this. "Across both" ends at
  // 1000 + 800 = 1800, past the first screen's 1280, and fails although its parts are visible.
  // "Taller than the first" misses by one pixel, 761 against 760.
  const LayoutSize minimum{780, 304};
  struct Case {
    const char* name;
    LayoutRect outer;
    bool fits;
  } cases[] = {{"on the first", {10, 10, 800, 600}, true},
               {"on the second", {1300, 100, 1600, 900}, true},
               {"across both", {1000, 10, 800, 600}, false},
               {"on a screen gone", {-1900, 10, 800, 600}, false},
               {"below the minimum", {10, 10, 500, 600}, false},
               {"taller than the first", {10, 0, 800, 761}, false}};
  for (const Case& c : cases) EXPECT_EQ(PlacementFits(c.outer, minimum, screens), c.fits) << c.name;
}

// Each side is the wanted one, cut to the work area but not below the minimum. In a height of 760
// the wanted 870 becomes 760. In 1000 by 400 the minimum wins, so the window is larger than the
// area.
TEST(WindowPlacement, StartSizeFitsTheWorkArea) {
  const LayoutSize wanted{1170, 870}, minimum{1170, 456};
  EXPECT_EQ(FitToWorkArea(wanted, minimum, LayoutRect{0, 0, 1920, 1040}), wanted);
  EXPECT_EQ(FitToWorkArea(wanted, minimum, LayoutRect{0, 0, 1280, 760}), (LayoutSize{1170, 760}));
  EXPECT_EQ(FitToWorkArea(wanted, minimum, LayoutRect{0, 0, 1000, 400}), minimum);
}

}  // namespace
