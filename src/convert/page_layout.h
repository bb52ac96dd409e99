// Where an image goes on its page under the chosen page options: the media
// box, the rectangle the image is drawn into and the clip, all in the
// page's own (unrotated) coordinates, in points.
#pragma once

#include "convert/image_options.h"
#include "convert/image_page_size.h"

struct PageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const PageRect&) const = default;
};

struct PageLayout {
  PageSize page;   // the media box
  PageRect image;  // the image drawn into this rectangle (its matrix: w 0 0 h x y)
  bool clipped = false;
  PageRect clip;   // clipped only: the part of the page the image may cover
};

// Millimetres as points, exactly.
double PointsOfMm(double mm);

// The page of an image whose own physical size is `stored` (the pixels as
// stored, at their resolution) and which the page shows turned by `rotate`
// (0, 90, 180, 270: the page's /Rotate). 原始尺寸 gives the image's own
// size with the margin added round it; a fixed size takes its portrait or
// landscape shape from `orientation` (自动: landscape exactly when the image
// as shown is wider than high), the image scaled to lie wholly inside the
// margins (适应) or to cover them wholly, clipped there (铺满), centred
// either way. With a quarter turn, the box is the shown page's turned: the
// page is right once the viewer applies /Rotate.
PageLayout LayOutImagePage(PageSize stored, int rotate, const ImageOptions& options);
