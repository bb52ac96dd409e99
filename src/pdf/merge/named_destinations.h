// A source's named destinations: the catalog's /Dests dictionary (looked up by
// name objects) and the /Names /Dests name tree (looked up by strings). The
// merged file carries neither, and two sources may use the same names for
// different places, so links and actions that name a destination get the
// explicit destination in its place when they are imported: one object per
// name, which every link naming it references.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pdf/read/document.h"
#include "pdf/read/limits.h"

class NamedDestinations {
 public:
  // Reads both tables of `document` once into maps; later lookups use what
  // was read, each in logarithmic time.
  void Load(PdfDocument& document);
  bool loaded() const { return loaded_; }

  // The explicit destination (an array, a dictionary's /D taken out of it)
  // named by `name`: a Name looks in /Dests, a String in the name tree.
  // Null when the name is not defined (the link then goes nowhere instead of
  // somewhere wrong). Values are as stored in the source: references are the
  // source's, to be imported by the caller. The name's entry is handed over,
  // not copied: asked again, the name reads as undefined (a caller imports
  // it once and then finds it through ImportedAs).
  PdfObject Take(PdfDocument& document, const PdfObject& name);

  // The merged object the destination of `name` was imported as, 0 before
  // RememberImported.
  std::int32_t ImportedAs(const PdfObject& name) const;
  void RememberImported(const PdfObject& name, std::int32_t number);

 private:
  void WalkNameTree(PdfDocument& document, const PdfObject& root);

  bool loaded_ = false;
  std::map<std::string, PdfObject> byName_;      // the catalog's /Dests, first definition wins
  std::map<std::string, PdfObject> byString_;    // name tree leaves, first definition wins
  std::map<std::string, std::int32_t> importedNames_, importedStrings_;
};
