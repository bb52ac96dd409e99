/*
 * Recognises page dictionaries and entries holding named destinations, and settles page numbers
 * that were reserved but never filled. The last step searches the objects not yet flushed to the
 * body and replaces references to such pages with null.
 */
#include "pdf/merge/link_targets.h"

#include <vector>

#include "pdf/merge/pdf_merger.h"

namespace {

bool IsNamed(const PdfObject& value) { return value.kind == PdfKind::Name || value.kind == PdfKind::String; }

}  // namespace

bool IsPageDictionary(const PdfObject& value) {
  if (value.kind != PdfKind::Dictionary) return false;
  const PdfDictEntry* type = DictFind(value, "Type");
  return type && type->value.kind == PdfKind::Name && type->value.text == "Page";
}

// An explicit array in /Dest does not end the search: the /S and /D pair is still tried. The
// pointer leads into `dictionary`, so a caller can replace the value in place.
PdfDictEntry* NamedDestinationEntry(PdfObject& dictionary) {
  PdfDictEntry* dest = DictFind(dictionary, "Dest");
  if (dest && IsNamed(dest->value)) return dest;
  const PdfDictEntry* action = DictFind(dictionary, "S");
  PdfDictEntry* d = DictFind(dictionary, "D");
  if (action && action->value.kind == PdfKind::Name && action->value.text == "GoTo" && d && IsNamed(d->value)) return d;
  return nullptr;
}

void DropLinksToUnmergedPages(PdfMerger& state) {
  if (state.links.reservedPages.empty()) return;
  const std::set<std::int32_t>& lost = state.links.reservedPages;
  std::vector<PdfObject*> pending;
  // Flushing adds one offset per object, so objects below this index are already written and a
  // change to them would not reach the file.
  for (std::size_t i = state.body.offsets.size(); i < state.objects.size(); ++i) pending.push_back(&state.objects[i]);
  while (!pending.empty()) {
    PdfObject* value = pending.back();
    pending.pop_back();
    switch (value->kind) {
      case PdfKind::Reference:
        // Only the reference is overwritten, so its slot stays: with page 12 lost, [12 0 R /Fit]
        // becomes [null /Fit]. No container changes size, which keeps the pending pointers valid.
        if (lost.count(value->refNum) != 0) *value = PdfObject();
        break;
      case PdfKind::Array:
        for (PdfObject& item : value->items) pending.push_back(&item);
        break;
      case PdfKind::Dictionary:
      case PdfKind::Stream:
        for (PdfDictEntry& entry : value->entries) pending.push_back(&entry.value);
        break;
      default:
        break;
    }
  }
  state.links.reservedPages.clear();
}
