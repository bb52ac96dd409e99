// The document of an OFD package: OFD.xml → its first DocBody → Document.xml,
// the pages in order with their boxes, the template pages, the document's
// resources, the per-page annotation files and the seals of the signatures.
// Parts that are missing are listed, not fatal; only a package without any
// readable page, or one past a bound, fails.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/ofd_package.h"
#include "ofd/ofd_resources.h"
#include "ofd/ofd_values.h"

enum class OfdStatus { Ok, Damaged };

struct OfdPage {
  std::uint32_t id = 0;
  std::string entry;  // "" when the page's file is missing
  std::string named;  // the BaseLoc as written
};

struct OfdStamp {
  std::uint32_t pageId = 0;
  OfdBox boundary;
  std::string signedValue;  // the entry of the signature's DER file, or ""
  std::string sealFile;     // the entry of a separate seal file the signature names, or ""
};

// Where an outline entry leads: a page by its ID and the view on it, in the
// page's millimetres (origin at the top-left). A side not given is NaN.
struct OfdDest {
  enum class Fit { XYZ, Fit, FitH, FitV, FitR };
  Fit fit = Fit::XYZ;
  std::uint32_t pageId = 0;
  static constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
  double left = kNotGiven, top = kNotGiven, right = kNotGiven, bottom = kNotGiven;
  double zoom = 0;  // 0 keeps the reader's
};

struct OfdOutline {
  std::string title;
  bool expanded = true;
  bool hasDest = false;
  OfdDest dest;
  std::vector<OfdOutline> children;
};

struct OfdDocument {
  std::string documentEntry;
  std::string documentFolder;
  std::string title;
  OfdBox physicalBox{0, 0, 210, 297};
  std::vector<OfdPage> pages;
  std::map<std::uint32_t, std::string> templates;  // ID → entry
  std::map<std::uint32_t, std::string> annotations;  // page ID → annotation file entry
  std::unique_ptr<OfdResourceScope> resources = std::make_unique<OfdResourceScope>();
  std::vector<OfdStamp> stamps;
  std::vector<OfdOutline> outlines;  // the document's own, nested as written
  // Every part named but not found (page files, resource files, images,
  // fonts), as written, in the order met.
  std::vector<std::string> missing;
};

// Damaged for no OFD.xml, no DocBody, no Document.xml, no page, more than
// kMaxOfdPages pages, or any bound passed.
OfdStatus LoadOfdDocument(const OfdPackage& package, OfdDocument& document);
