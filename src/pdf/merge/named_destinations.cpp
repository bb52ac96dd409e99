#include "pdf/merge/named_destinations.h"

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
  // Kids in order: the first definition of a name wins, as with /Dests.
  WalkTreeLeaves(document, root, "Names", [this](const PdfObject& key, const PdfObject& value) {
    if (key.kind == PdfKind::String) byString_.emplace(key.text, value);
  });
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
