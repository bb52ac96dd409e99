// The merge state: everything one merge accumulates before the merged file is
// written. It lives for one call of MergePdfFiles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdf/read/object.h"

// One outline item: a contributing source and the new number of its first page.
struct Bookmark {
  std::u16string title;
  std::int32_t pageObjectNumber = 0;
};

// Numbers 1 and 2 are the catalog and the page tree root of the merged file;
// objects[i] becomes object number i + kFirstImportedObject.
inline constexpr std::int32_t kFirstImportedObject = 3;
inline constexpr std::int32_t kPageTreeRootObject = 2;

struct PdfMerger {
  std::vector<PdfObject> objects;            // imported objects, in numbering order
  std::vector<PdfObject> pageRefs;           // a Reference per collected page, in page order
  std::vector<Bookmark> bookmarks;           // one per contributing source
  std::vector<std::u16string> mergedSources; // paths that contributed pages, input order
};

// Source object number -> new object number, for one walk of one source.
using RenumberMap = std::map<std::int32_t, std::int32_t>;

// Inheritable page attributes met on the way down the page tree, ordered by
// key bytes (so CropBox, MediaBox, Resources, Rotate).
using InheritedAttributes = std::map<std::string, PdfObject>;
