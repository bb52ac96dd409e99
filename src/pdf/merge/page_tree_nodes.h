// What a dictionary met in a page tree is: a node whose /Kids are walked, a
// page, or neither. Damaged files mislabel both (a root /Pages marked /Page,
// a middle node with a misspelt /Type, a page without /Type), so the shape
// decides where /Type alone would write broken pages.
#pragma once

#include <cstdint>
#include <map>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// A value of the tree after its references are followed (at most
// kMaxReferenceSteps); `number` is the object it was last read from, 0 when
// it was direct. A chain that does not end reads as Null.
struct TreeItem {
  PdfObject value;
  std::int32_t number = 0;
};
TreeItem ResolveTreeItem(PdfDocument& document, const PdfObject& value);

// True when `dictionary` is a pages node: it has a /Kids array, and it is not
// a page by its own /Type /Page whose /Kids hold nothing that looks like a
// page or a node. `kids` (when given) receives the resolved /Kids array.
bool IsPagesNode(PdfDocument& document, const PdfObject& dictionary, TreeItem* kids = nullptr);

// True when `dictionary`, not a pages node, is a page: /Type /Page, or
// /Contents, or a /MediaBox of its own or in `inherited`; never a dictionary
// with a /Subtype (a font, an image, an annotation), and a dictionary typed
// /Pages without /Contents is an empty node.
bool LooksLikePage(const PdfObject& dictionary, const InheritedAttributes& inherited);

// What the /Parent chains of pages found by scanning hand down, as the walk
// from the root would: /Resources, /MediaBox, /CropBox and /Rotate, the
// nearest node's value first. Each node is read once (a flat tree of many
// thousand pages shares one root), a chain ends at kMaxPageTreeDepth nodes or
// at a node met again, and large direct values are shared as the walk shares
// them.
class ParentInheritance {
 public:
  ParentInheritance(PdfMerger& state, PdfDocument& document, RenumberMap& renumber)
      : state_(state), document_(document), renumber_(renumber) {}

  // What the page dictionary `page` inherits (its own values not included).
  InheritedAttributes Of(const PdfObject& page);

 private:
  PdfMerger& state_;
  PdfDocument& document_;
  RenumberMap& renumber_;
  std::map<std::int32_t, InheritedAttributes> nodes_;  // what each node hands down, its own values included
};

// The inheritable keys, in the order every node is searched.
inline constexpr const char* kInheritableKeys[] = {"MediaBox", "CropBox", "Rotate", "Resources"};
