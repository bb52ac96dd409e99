// The image-pages writer: one page per raster image, each page exactly the
// size given for it, each image's data embedded unchanged. Objects in a fixed
// order (the document information right behind the header, numbered last;
// catalog, page tree, then page, image and content for each page, then the
// ICC profiles kept, one object each, then the metadata stream), a classic
// cross-reference table, nothing else: the bytes depend only on the inputs
// (and the date, fixed by SOURCE_DATE_EPOCH), and a single unrotated page
// without a profile gives the same file as the single-image writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/page_layout.h"

enum class ImageColours { Gray, Rgb, Cmyk, Indexed };

struct PdfImage {
  // The stream's bytes: a JPEG file (DCT form) or zlib data of PNG-filtered
  // rows (Flate form, declared with /Predictor 15). Not owned.
  std::string_view data;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool dct = false;
  ImageColours colours = ImageColours::Rgb;
  // Flate form only: 1, 2, 4, 8 or 16 bits per sample (per palette index for
  // Indexed). The DCT form always declares 8.
  std::int32_t bitsPerComponent = 8;
  // Indexed only: the palette, three bytes (R, G, B) per entry, 1 to 256
  // entries. Not owned.
  std::string_view palette;
  // DCT form with CMYK only: Adobe-style inverted data, declared with a
  // /Decode [1 0 1 0 1 0 1 0] array.
  bool invertedCmyk = false;
  // The ICC profile the file came with, or empty. Written as an /ICCBased
  // colour space (the palette's base for Indexed) only when its colour space
  // has the image's samples per pixel (three for Indexed); otherwise, and
  // without one, the device colour space. Not owned.
  std::string_view iccProfile;
};

struct ImagePage {
  PdfImage image;
  double width = 0;   // points: the media box
  double height = 0;
  int rotate = 0;     // 90, 180 or 270 turns the page clockwise when shown; 0 writes no /Rotate
  // Where the image is drawn; a width of 0 draws it over the whole media box.
  PageRect placement;
  // Set: nothing of the image shows outside `clip`.
  bool clipped = false;
  PageRect clip;
};

// The page of `image` laid out as `layout` says.
ImagePage LaidOutPage(const PdfImage& image, const PageLayout& layout, int rotate);

// The colours a DCT form's component count names: 1 grey, 4 CMYK, anything
// else RGB.
ImageColours ColoursOfComponents(std::int32_t components);

// The whole file as bytes, its document information titled `title` (the
// input's name without extension) and carrying the program's mark naming
// `inputNames` (pdf/merge/tool_mark.h). `pages` must not be empty.
std::string BuildImagePagesPdf(const std::vector<ImagePage>& pages, const std::u16string& title,
                               const std::vector<std::u16string>& inputNames);

// Builds the file and writes it to `destination` in one write, creating or
// truncating it. True only when the file was opened and every byte written; a
// failed write leaves the file as far as it got (the caller may write again).
bool WriteImagePagesPdf(const std::u16string& destination, const std::vector<ImagePage>& pages,
                        const std::u16string& title, const std::vector<std::u16string>& inputNames);
