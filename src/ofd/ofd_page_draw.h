// Draws the pages of an OFD document onto a canvas: for each page its
// background templates, its layers, its foreground templates, its visible
// annotations and the seals of the signatures on it, each exactly once.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ofd/ofd_canvas.h"
#include "ofd/ofd_document.h"
#include "ofd/ofd_limits.h"

// A seal's picture, as the seal reader gives it.
struct OfdSealPicture {
  std::string type;  // "png", "jpg", "gif", "ofd", ...
  std::string data;
};
// Reads the picture out of a seal's DER bytes; false when none is found.
using OfdSealReader = bool (*)(std::string_view der, OfdSealPicture& picture);

class OfdPageDrawer {
 public:
  // `sealNesting`: how many seal packages this document sits inside.
  OfdPageDrawer(const OfdPackage& package, const OfdDocument& document, OfdSealReader sealReader,
                int sealNesting = 0)
      : package_(package), document_(document), sealReader_(sealReader), sealNesting_(sealNesting),
        pathBudget_(kMaxOfdPathCommands), glyphBudget_(kMaxOfdGlyphs) {}

  // Draws page `index`; a part the page names but the package lacks is left
  // out and added to `missing`. False when a bound is passed (the file is
  // then to be given up), or when the page's own file is missing or unreadable
  // (the page is then left out; `missing` says so).
  enum class Result { Drawn, PageMissing, TooLarge };
  Result DrawPage(std::size_t index, OfdCanvas& canvas, std::vector<std::string>& missing);

  // Draws the first page of the document into the box (0, 0, w, h) of the
  // canvas's current coordinates, scaled to fit: a seal drawn from its own package.
  Result DrawFirstPageInto(double w, double h, OfdCanvas& canvas, std::vector<std::string>& missing);

 private:
  struct Impl;
  const OfdPackage& package_;
  const OfdDocument& document_;
  OfdSealReader sealReader_;
  int sealNesting_;
  std::map<std::string, std::string> fontBytes_;  // embedded font entry → its bytes
  int fitted_ = 0;  // seal packages drawn, for their image keys
  std::set<std::string> imagesDrawn_;  // media entries the canvas holds
  // What the document's pages may still draw, all pages together: a page
  // listed thousands of times cannot multiply its cost.
  std::size_t pathBudget_;
  std::size_t glyphBudget_;
  friend struct Impl;
};
