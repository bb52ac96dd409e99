// Where an image's resolution comes from, and how its orientation turns the
// page: the rules both builds share, whatever their decoders report.
#pragma once

struct Dpi {
  double x = 0;  // dots per inch; 0 or less: not stated
  double y = 0;  // 0 or less: the same as x
};

// The first statement that gives a horizontal resolution, in this order: the
// JFIF density (inch or centimetre units), the EXIF X/Y resolution, the
// decoder's own; none of them gives {0, 0}, for which ImagePageSize applies
// its 96 dpi rule.
Dpi ChooseImageResolution(Dpi jfif, Dpi exif, Dpi decoder);

// EXIF orientations 3, 6 and 8 are turns a PDF page can carry: /Rotate 180,
// 90 and 270. Every other value gives 0.
int PageRotationOf(int orientation);

// Orientations 2, 4, 5 and 7 mirror the picture: no page rotation shows them.
bool IsMirroredOrientation(int orientation);

// Orientations 5 to 8 put the stored rows upright as columns: width and
// height (and the two resolutions) trade places.
bool SwapsAxes(int orientation);
