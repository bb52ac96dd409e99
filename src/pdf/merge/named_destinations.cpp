/*
 * Turns a destination name into the explicit array it stands for, keeping name-object keys and
 * string keys in separate tables. Load fills both tables, and Take moves an entry out and unwraps
 * it. Since that entry is then gone, the caller records the new object number with
 * RememberImported, and ImportedAs answers from there on.
 */
#include "pdf/merge/named_destinations.h"

#include "pdf/merge/source_values.h"

void NamedDestinations::Load(PdfDocument& document) {
  // Set before the early returns, so a source without a usable catalog also counts as loaded, with
  // empty tables.
  loaded_ = true;
  const PdfDictEntry* root = DictFind(document.Trailer(), "Root");
  if (!root) return;
  PdfObject catalog = ResolvedValue(document, root->value);
  if (catalog.kind != PdfKind::Dictionary) return;
  // Read as the import reads objects, not kept in the document's cache as
  // well: the table below holds the only copy.
  const PdfDictEntry* destsEntry = DictFind(catalog, "Dests");
  PdfObject dests = destsEntry ? destsEntry->value : PdfObject();
  if (dests.kind == PdfKind::Reference) dests = document.TakeObjectForImport(dests.refNum);
  // The object taken may itself be a reference, which is followed here before the kind is tested.
  if (dests.kind == PdfKind::Reference) dests = ResolvedValue(document, dests);
  if (dests.kind == PdfKind::Dictionary)
    for (PdfDictEntry& entry : dests.entries) byName_.emplace(std::move(entry.key), std::move(entry.value));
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

PdfObject NamedDestinations::Take(PdfDocument& document, const PdfObject& name) {
  PdfObject target;
  std::map<std::string, PdfObject>* table =
      name.kind == PdfKind::Name ? &byName_ : name.kind == PdfKind::String ? &byString_ : nullptr;
  if (table) {
    auto found = table->find(name.text);
    if (found != table->end()) {
      target = std::move(found->second);
      // The move has emptied this value, so the entry must go too, or a second call would find a
      // hollow one.
      table->erase(found);
    }
  }
  // Resolving comes first so that a reference to a dictionary still reaches the /D step below.
  if (target.kind == PdfKind::Reference) target = ResolvedValue(document, target);
  // A destination may be given as a dictionary whose /D is the array.
  if (target.kind == PdfKind::Dictionary) target = ResolvedEntry(document, target, "D");
  if (target.kind != PdfKind::Array) return PdfObject();
  return target;
}

std::int32_t NamedDestinations::ImportedAs(const PdfObject& name) const {
  const auto& imported = name.kind == PdfKind::Name ? importedNames_ : importedStrings_;
  auto found = imported.find(name.text);
  // 0 can mean "not imported" because imported objects are numbered from 3.
  return found == imported.end() ? 0 : found->second;
}

void NamedDestinations::RememberImported(const PdfObject& name, std::int32_t number) {
  (name.kind == PdfKind::Name ? importedNames_ : importedStrings_)[name.text] = number;
}
