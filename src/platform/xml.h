// The XML seam: a document's bytes in, a tree of its elements out (Windows:
// XmlLite; Linux: expat). Names are local names (any namespace and prefix
// dropped), values and text UTF-8. A document type declaration, and with it
// every entity beyond the five predefined ones, fails the parse: nothing is
// ever loaded from outside the bytes given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct XmlAttribute {
  std::string name;
  std::string value;
};

struct XmlElement {
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::string text;  // the character data directly inside, concatenated
  std::vector<XmlElement> children;

  // The value of the attribute with this local name, or null.
  const std::string* Attribute(std::string_view attributeName) const;
  // The first child with this local name, or null.
  const XmlElement* Child(std::string_view childName) const;
};

struct XmlLimits {
  int maxDepth = 64;                 // elements nested deeper fail the parse
  std::size_t maxElements = 1 << 20; // elements in the whole document
};

enum class XmlStatus { Ok, Malformed, TooLarge };

// Parses `bytes` into `root` (its first element). Malformed for anything not
// well-formed, a DTD included; TooLarge when a limit is passed. On failure
// `root` is left in an unspecified but valid state.
XmlStatus ParseXml(std::string_view bytes, const XmlLimits& limits, XmlElement& root);

}  // namespace platform
