/*
 * Pure functions that pick one stated resolution and read an EXIF orientation as turn, mirror and
 * axis swap.
 */
#include "convert/image_resolution.h"

#include <initializer_list>

Dpi ChooseImageResolution(Dpi jfif, Dpi exif, Dpi decoder) {
  for (const Dpi& d : {jfif, exif, decoder}) {
    // Only x decides: {0, 300} is passed over, {300, 0} wins.
    if (d.x > 0) return d;
  }
  return Dpi{};
}

int PageRotationOf(int orientation) {
  switch (orientation) {
    case 3: return 180;
    case 6: return 90;
    case 8: return 270;
    default: return 0;
  }
}

bool IsMirroredOrientation(int orientation) {
  return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }
