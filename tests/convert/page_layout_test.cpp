/*
 * Checks LayOutImagePage, which places one image on a PDF page, in two ways. The first test turns
 * each layout into text with Describe and compares it with exact figures; the second runs a grid
 * of settings and checks relations that must hold for each result, working out the expected paper
 * shape itself. Both build settings with Options. Page, image and clip rectangles are in points in
 * the frame of the stored image, before the page is rotated, so after a quarter turn the page's
 * width and height are swapped against what a viewer shows.
 */
#include "convert/page_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "convert/single_image_pdf.h"

namespace {

// "page W H image X Y W H [clip X Y W H]" as the writer prints the numbers.
std::string Describe(const PageLayout& l) {
  std::string s = "page ";
  auto add = [&s](std::initializer_list<double> values) {
    for (double v : values) {
      // Whole numbers come out plain and others with four decimals, so expected strings read 0 but
      // 14.1732, and digits past the fourth decimal are not compared.
      AppendPdfNumber(s, v);
      s += ' ';
    }
  };
  add({l.page.width, l.page.height});
  s += "image ";
  add({l.image.x, l.image.y, l.image.width, l.image.height});
  // Written only for a clipped layout, so an expected string without "clip" also asserts that no
  // clip was set.
  if (l.clipped) {
    s += "clip ";
    add({l.clip.x, l.clip.y, l.clip.width, l.clip.height});
  }
  // Each number is followed by a space, which leaves one too many at the end.
  s.pop_back();
  return s;
}

// Fields not set here keep the defaults of ImageOptions. The margin is in millimetres, while the
// layout answers in points: 5 becomes 14.1732.
ImageOptions Options(PageSizeChoice size, PageOrientation orientation, PageFit fit, int marginMm) {
  ImageOptions o;
  o.pageSize = size;
  o.orientation = orientation;
  o.fit = fit;
  o.marginMm = marginMm;
  return o;
}

// Contain takes the smaller of two scale factors, Cover the larger. For 300 x 200 on a 792 x 612
// page they are 792/300 = 2.64 and 612/200 = 3.06. Contained, the image is 792 x 528 and starts at
// (612 - 528)/2 = 42; covering, it is 918 x 612 and starts at (792 - 918)/2 = -63, so it overhangs
// both sides and needs the clip.
TEST(PageLayout, ExactBoxesAndMatrices) {
  using enum PageSizeChoice;
  using enum PageOrientation;
  using enum PageFit;
  // Margins shrink the box before scaling: A4 with 10 mm leaves 785.1969 x 538.5827, and the
  // height decides, 538.5827/3024, giving a width of 718.1102.
  const struct {
    const char* what;
    PageSize stored;
    int rotate;
    ImageOptions options;
    const char* layout;
  } cases[] = {
      {"original size, no margin: the image is the page", {300, 200}, 0, {}, "page 300 200 image 0 0 300 200"},
      {"original size ignores orientation and fit",
       {300, 200}, 90, Options(Original, Portrait, Cover, 0), "page 300 200 image 0 0 300 200"},
      {"original size with 5 mm round it",
       {300, 200}, 0, Options(Original, Auto, Contain, 5),
       "page 328.3465 228.3465 image 14.1732 14.1732 300 200"},
      {"a wide image on a landscape page, contained",
       {300, 200}, 0, Options(Letter, Auto, Contain, 0), "page 792 612 image 0 42 792 528"},
      {"a wide image covering a landscape page, clipped to it",
       {300, 200}, 0, Options(Letter, Auto, Cover, 0), "page 792 612 image -63 0 918 612 clip 0 0 792 612"},
      {"a wide image forced onto a portrait page",
       {300, 200}, 0, Options(Letter, Portrait, Contain, 0), "page 612 792 image 0 192 612 408"},
      {"a tall image on a portrait page", {200, 300}, 0, Options(Letter, Auto, Contain, 0),
       "page 612 792 image 42 0 528 792"},
      {"a tall image forced onto a landscape page", {200, 300}, 0, Options(Letter, Landscape, Contain, 0),
       "page 792 612 image 192 0 408 612"},
      {"a square image counts as portrait", {100, 100}, 0, Options(Letter, Auto, Contain, 0),
       "page 612 792 image 0 90 612 612"},
      {"stored wide, shown a quarter turned: a portrait page in the stored frame",
       {300, 200}, 90, Options(Letter, Auto, Contain, 0), "page 792 612 image 0 42 792 528"},
      {"the other quarter turn, covering", {300, 200}, 270, Options(Letter, Auto, Cover, 0),
       "page 792 612 image -63 0 918 612 clip 0 0 792 612"},
      {"a half turn keeps the stored shape", {300, 200}, 180, Options(Letter, Portrait, Contain, 0),
       "page 612 792 image 0 192 612 408"},
      {"a quarter turn under a forced orientation", {300, 200}, 90, Options(Letter, Landscape, Contain, 0),
       "page 612 792 image 0 192 612 408"},
      {"A4 with 10 mm: the margins bound the fit",
       {4032, 3024}, 0, Options(A4, Auto, Contain, 10),
       "page 841.8898 595.2756 image 61.8898 28.3465 718.1102 538.5827"},
      {"A3 with 20 mm, covering: clipped at the margins",
       {300, 300}, 0, Options(A3, Landscape, Cover, 20),
       "page 1190.5512 841.8898 image 56.6929 -117.6378 1077.1654 1077.1654 "
       "clip 56.6929 56.6929 1077.1654 728.5039"},
      {"covering an image of the box's own shape needs no clip",
       {396, 306}, 0, Options(Letter, Auto, Cover, 0), "page 792 612 image 0 0 792 612"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(LayOutImagePage(c.stored, c.rotate, c.options)), c.layout) << c.what;
}

// Every size, orientation, fit and margin, for wide, tall and square images
// at every turn: the page is the paper in the shape asked for, and the image
// keeps its aspect, sits centred, and lies inside the margins touching two
// of them (contained) or covers them, clipped there (covering).
TEST(PageLayout, EveryCombinationKeepsItsPromises) {
  // These three arrays are matched by the index s, with sides in points. A new size needs an entry
  // in each and a higher loop bound.
  const PageSizeChoice sizes[] = {PageSizeChoice::A4, PageSizeChoice::A3, PageSizeChoice::Letter};
  const double shortSides[] = {595.2756, 841.8898, 612};
  const double longSides[] = {841.8898, 1190.5512, 792};
  const PageSize images[] = {{4032, 3024}, {3024, 4032}, {500, 500}, {12, 900}};
  // The tolerance is relative to b, the expected value, but at least 1e-4. Without that floor an
  // expected 0, such as a clip origin with no margin, could not match even itself, since the
  // comparison is strict.
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4 * std::max(1.0, std::fabs(b)); };
  for (int s = 0; s < 3; ++s)
    for (PageOrientation orientation : {PageOrientation::Auto, PageOrientation::Portrait, PageOrientation::Landscape})
      for (PageFit fit : {PageFit::Contain, PageFit::Cover})
        for (int margin : kPageMarginsMm)
          for (PageSize stored : images)
            for (int rotate : {0, 90, 180, 270}) {
              const ImageOptions o = Options(sizes[s], orientation, fit, margin);
              const PageLayout l = LayOutImagePage(stored, rotate, o);
              SCOPED_TRACE(testing::Message() << "size " << s << " orientation " << static_cast<int>(orientation)
                                              << " fit " << static_cast<int>(fit) << " margin " << margin
                                              << " image " << stored.width << "x" << stored.height
                                              << " rotate " << rotate);
              const bool quarter = rotate == 90 || rotate == 270;
              // Auto goes by the shape as shown: 4032 x 3024 at 90 degrees is seen as 3024 x 4032
              // and gets a portrait page.
              const double shownW = quarter ? stored.height : stored.width;
              const double shownH = quarter ? stored.width : stored.height;
              // Strictly wider, so the 500 x 500 image falls to portrait under Auto.
              const bool landscape = orientation == PageOrientation::Landscape ||
                                     (orientation == PageOrientation::Auto && shownW > shownH);
              // The page as shown (after /Rotate) has the paper's size in the shape asked for.
              const double pageShownW = quarter ? l.page.height : l.page.width;
              const double pageShownH = quarter ? l.page.width : l.page.height;
              EXPECT_TRUE(near(pageShownW, landscape ? longSides[s] : shortSides[s]));
              EXPECT_TRUE(near(pageShownH, landscape ? shortSides[s] : longSides[s]));
              // Both ratios are in the stored frame, so no swap is needed for quarter turns.
              EXPECT_TRUE(near(l.image.width / l.image.height, stored.width / stored.height)) << "aspect";
              // Equal gaps on both sides mean 2x + width equals the page, also when x is negative:
              // 2 * -63 + 918 = 792.
              EXPECT_TRUE(near(2 * l.image.x + l.image.width, l.page.width)) << "centred across";
              EXPECT_TRUE(near(2 * l.image.y + l.image.height, l.page.height)) << "centred down";
              const double m = PointsOfMm(margin);
              // The margin is the same on all four sides, so the box needs no swap either.
              const double boxW = l.page.width - 2 * m, boxH = l.page.height - 2 * m;
              if (fit == PageFit::Contain) {
                EXPECT_FALSE(l.clipped);
                EXPECT_LE(l.image.width, boxW + 1e-4);
                EXPECT_LE(l.image.height, boxH + 1e-4);
                // One side is enough; both meet the box only when the image has its shape.
                EXPECT_TRUE(near(l.image.width, boxW) || near(l.image.height, boxH)) << "touches the margins";
              } else {
                EXPECT_GE(l.image.width, boxW - 1e-4);
                EXPECT_GE(l.image.height, boxH - 1e-4);
                EXPECT_TRUE(near(l.image.width, boxW) || near(l.image.height, boxH)) << "no larger than needed";
                // Equal shapes leave no overhang and so no clip. An unrotated 4032 x 3024 image
                // (1.333) on landscape A4 without margins (1.414) must be clipped.
                EXPECT_EQ(l.clipped, !near(l.image.width / l.image.height, boxW / boxH));
                if (l.clipped) {
                  EXPECT_TRUE(near(l.clip.x, m) && near(l.clip.y, m)) << "clipped at the margins";
                  EXPECT_TRUE(near(l.clip.width, boxW) && near(l.clip.height, boxH));
                }
              }
            }
}

}  // namespace
