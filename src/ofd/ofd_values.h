// The attribute values of OFD files: numbers, boxes, matrices and Delta lists,
// read without any locale.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/xml.h"

struct OfdBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// x' = a x + c y + e, y' = b x + d y + f (the standard's order "a b c d e f").
struct OfdMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// First `first`, then `then`.
OfdMatrix Multiply(const OfdMatrix& first, const OfdMatrix& then);

// The numbers of a space-separated list; a token that is no number ends it.
std::vector<double> ParseNumbers(std::string_view text);
bool ParseNumber(std::string_view text, double& value);
bool ParseBox(std::string_view text, OfdBox& box);
bool ParseMatrix(std::string_view text, OfdMatrix& matrix);
// A DeltaX/DeltaY list with its repeat groups `g N v` expanded, at most
// kMaxOfdDeltaSteps entries.
std::vector<double> ParseDeltas(std::string_view text);

// Attribute helpers over an element: the default when absent or unreadable.
double NumberAttribute(const platform::XmlElement& e, std::string_view name, double fallback);
std::uint32_t IdAttribute(const platform::XmlElement& e, std::string_view name);
bool BoolAttribute(const platform::XmlElement& e, std::string_view name, bool fallback);
std::string_view TextAttribute(const platform::XmlElement& e, std::string_view name);
// The text of the first child of that name (a path, a box), trimmed; empty without one.
std::string_view ChildText(const platform::XmlElement& e, std::string_view name);
// `text` without the white space around it.
std::string_view TrimSpace(std::string_view text);
