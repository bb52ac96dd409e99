// The resources of an OFD document: fonts, media, colour spaces, drawing
// parameters and composite units, read from the PublicRes and DocumentRes
// files of the document and from a page's own. Scopes stack: a page's scope
// looks in its own files first, then in the document's (Find* walk up).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/ofd_package.h"
#include "ofd/ofd_values.h"

struct OfdFontResource {
  std::string fontName, familyName;
  bool bold = false, italic = false, serif = false, fixedWidth = false;
  std::string fontFile;  // the entry of an embedded font, or "" (also when its entry is missing)
  std::string missingFile;  // the path named by a FontFile with no entry
};

struct OfdMediaResource {
  std::string format;  // as written, possibly empty: the bytes decide
  std::string entry;   // "" when the MediaFile names no entry
  std::string named;   // the MediaFile text, for the missing-part message
};

enum class OfdColourSpaceKind { Gray, Rgb, Cmyk };

struct OfdColourSpace {
  OfdColourSpaceKind kind = OfdColourSpaceKind::Rgb;
  int bitsPerComponent = 8;
  std::vector<std::vector<double>> palette;
};

// A DrawParam as written; unset members are inherited through `relative`.
struct OfdDrawParam {
  std::uint32_t relative = 0;
  const platform::XmlElement* element = nullptr;
};

class OfdResourceScope {
 public:
  explicit OfdResourceScope(const OfdResourceScope* parent = nullptr) : parent_(parent) {}

  // Reads one resource file; a missing or unreadable file is noted in
  // `missing` and skipped, except TooLarge, which is returned.
  ZipStatus AddFile(const OfdPackage& package, std::string_view referringFolder, std::string_view reference,
                    std::string_view documentFolder, std::vector<std::string>& missing);

  const OfdFontResource* FindFont(std::uint32_t id) const;
  const OfdMediaResource* FindMedia(std::uint32_t id) const;
  const OfdColourSpace* FindColourSpace(std::uint32_t id) const;
  const OfdDrawParam* FindDrawParam(std::uint32_t id) const;
  const platform::XmlElement* FindComposite(std::uint32_t id) const;

 private:
  const OfdResourceScope* parent_;
  std::vector<std::unique_ptr<platform::XmlElement>> files_;
  std::map<std::uint32_t, OfdFontResource> fonts_;
  std::map<std::uint32_t, OfdMediaResource> media_;
  std::map<std::uint32_t, OfdColourSpace> colourSpaces_;
  std::map<std::uint32_t, OfdDrawParam> drawParams_;
  std::map<std::uint32_t, const platform::XmlElement*> composites_;
};
