/*
 * Tells nodes from pages by their shape, and works out what a page reached without a walk from the
 * root inherits. Both jobs follow references through one bounded resolver, which also gives the
 * object number that cycle checks and the node cache go by. Inheritance is gathered upwards along
 * /Parent, then applied from the top down, each node's result being kept for later pages.
 */
#include "pdf/merge/page_tree_nodes.h"

#include <vector>

#include "pdf/merge/shared_inherited.h"
#include "pdf/read/limits.h"

namespace {

bool HasType(const PdfObject& dictionary, const char* name) {
  const PdfDictEntry* type = DictFind(dictionary, "Type");
  return type && type->value.kind == PdfKind::Name && type->value.text == name;
}

// A kid that could be part of a tree: what a node marked /Page must hold to
// be walked rather than written as a page.
bool LooksLikeTreeItem(const PdfObject& value) {
  if (value.kind != PdfKind::Dictionary) return false;
  return HasType(value, "Page") || HasType(value, "Pages") || DictFind(value, "Kids") ||
         DictFind(value, "Contents") || DictFind(value, "MediaBox");
}

}  // namespace

TreeItem ResolveTreeItem(PdfDocument& document, const PdfObject& value) {
  TreeItem item{value, 0};
  for (std::int32_t step = 0; item.value.kind == PdfKind::Reference; ++step) {
    // Exactly kMaxReferenceSteps references still resolve; one more gives the empty item, whose
    // number is 0 as well.
    if (step == kMaxReferenceSteps) return TreeItem{};
    item.number = item.value.refNum;
    item.value = document.GetObject(item.number);
  }
  return item;
}

bool IsPagesNode(PdfDocument& document, const PdfObject& dictionary, TreeItem* kids) {
  if (dictionary.kind != PdfKind::Dictionary) return false;
  const PdfDictEntry* entry = DictFind(dictionary, "Kids");
  if (!entry) return false;
  TreeItem list = ResolveTreeItem(document, entry->value);
  if (list.value.kind != PdfKind::Array) return false;
  // Without /Type /Page the array alone is enough, even an empty one; with it, the first plausible
  // kid settles the matter.
  bool node = !HasType(dictionary, "Page");
  for (std::size_t i = 0; !node && i < list.value.items.size(); ++i) {
    node = LooksLikeTreeItem(ResolveTreeItem(document, list.value.items[i]).value);
  }
  if (node && kids) *kids = std::move(list);
  return node;
}

bool LooksLikePage(const PdfObject& dictionary, const InheritedAttributes& inherited) {
  if (dictionary.kind != PdfKind::Dictionary) return false;
  if (HasType(dictionary, "Page")) return true;
  // Fonts, images and annotations listed among the kids carry a /Subtype;
  // a page does not.
  if (DictFind(dictionary, "Subtype")) return false;
  if (DictFind(dictionary, "Contents")) return true;
  // Must come before the /MediaBox test: an empty node with an inherited box would otherwise be
  // imported as a blank page.
  if (HasType(dictionary, "Pages")) return false;
  return DictFind(dictionary, "MediaBox") || inherited.count("MediaBox") != 0;
}

InheritedAttributes ParentInheritance::Of(const PdfObject& page) {
  // The chain upwards as far as a node already known, then filled from the top.
  std::vector<std::pair<std::int32_t, PdfObject>> chain;
  const InheritedAttributes* above = nullptr;
  const PdfDictEntry* parent = DictFind(page, "Parent");
  PdfObject next = parent ? parent->value : PdfObject();
  while (next.kind == PdfKind::Reference && static_cast<int>(chain.size()) < kMaxPageTreeDepth) {
    TreeItem node = ResolveTreeItem(document_, next);
    if (node.value.kind != PdfKind::Dictionary) break;
    if (auto known = nodes_.find(node.number); known != nodes_.end()) {
      above = &known->second;
      break;
    }
    bool again = false;
    for (const auto& [number, unused] : chain) again = again || number == node.number;
    // A cycle ends the climb, but the nodes gathered so far still hand down their values.
    if (again) break;
    const PdfDictEntry* up = DictFind(node.value, "Parent");
    next = up ? up->value : PdfObject();
    // The move comes last because `up` points into node.value.
    chain.emplace_back(node.number, std::move(node.value));
  }
  InheritedAttributes handed = above ? *above : InheritedAttributes();
  // Topmost first, so nearer values overwrite: a root with /Rotate 90 and /MediaBox A above a node
  // with /MediaBox B hands down 90 and B.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const char* key : kInheritableKeys) {
      if (const PdfDictEntry* e = DictFind(it->second, key)) {
        PdfObject value = e->value;
        ShareLargeInheritedValue(state_, document_, renumber_, value);
        handed[key] = std::move(value);
      }
    }
    nodes_[it->first] = handed;
  }
  return handed;
}
