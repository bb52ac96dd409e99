#include "pdf/merge/named_destinations.h"

#include <set>
#include <utility>
#include <vector>

#include "pdf/merge/source_values.h"

void NamedDestinations::Load(PdfDocument& document) {
  loaded_ = true;
  const PdfDictEntry* root = DictFind(document.Trailer(), "Root");
  if (!root) return;
  PdfObject catalog = ResolvedValue(document, root->value);
  if (catalog.kind != PdfKind::Dictionary) return;
  dests_ = ResolvedEntry(document, catalog, "Dests");
  PdfObject names = ResolvedEntry(document, catalog, "Names");
  if (names.kind == PdfKind::Dictionary) {
    PdfObject tree = ResolvedEntry(document, names, "Dests");
    if (tree.kind == PdfKind::Dictionary) WalkNameTree(document, tree);
  }
}

void NamedDestinations::WalkNameTree(PdfDocument& document, const PdfObject& root) {
  struct Node {
    PdfObject value;
    int depth;
  };
  std::vector<Node> pending{{root, 0}};
  std::set<std::int32_t> seen;  // referenced nodes already walked: a /Kids cycle ends here
  std::int64_t visitsLeft = kNameTreeVisitAllowance + static_cast<std::int64_t>(document.Xref().size());
  while (!pending.empty() && visitsLeft-- > 0) {
    Node node = std::move(pending.back());
    pending.pop_back();
    if (node.value.kind == PdfKind::Reference && !seen.insert(node.value.refNum).second) continue;
    PdfObject dictionary = ResolvedValue(document, node.value);
    if (dictionary.kind != PdfKind::Dictionary) continue;
    PdfObject pairs = ResolvedEntry(document, dictionary, "Names");
    if (pairs.kind == PdfKind::Array) {
      for (std::size_t i = 0; i + 1 < pairs.items.size(); i += 2) {
        const PdfObject& key = pairs.items[i];
        if (key.kind == PdfKind::String) byString_.emplace(key.text, pairs.items[i + 1]);
      }
    }
    PdfObject kids = ResolvedEntry(document, dictionary, "Kids");
    if (kids.kind != PdfKind::Array || node.depth >= kMaxNameTreeDepth) continue;
    // Pushed in reverse so that kids are walked in order (the first
    // definition of a name then wins, as with /Dests).
    for (auto kid = kids.items.rbegin(); kid != kids.items.rend(); ++kid) {
      pending.push_back(Node{*kid, node.depth + 1});
    }
  }
}

PdfObject NamedDestinations::Resolve(PdfDocument& document, const PdfObject& name) const {
  PdfObject target;
  if (name.kind == PdfKind::Name && dests_.kind == PdfKind::Dictionary) {
    if (const PdfDictEntry* e = DictFind(dests_, name.text)) target = e->value;
  } else if (name.kind == PdfKind::String) {
    auto found = byString_.find(name.text);
    if (found != byString_.end()) target = found->second;
  }
  target = ResolvedValue(document, target);
  // A destination may be given as a dictionary whose /D is the array.
  if (target.kind == PdfKind::Dictionary) target = ResolvedEntry(document, target, "D");
  return target.kind == PdfKind::Array ? target : PdfObject();
}
