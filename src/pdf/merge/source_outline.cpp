/*
 * Flattens a source's outline tree into a list of items in reading order, each with its depth,
 * title, open state and remaining entries as serialized text. ImportOutline walks the tree with a
 * stack of its own instead of recursion and passes destinations through MergedDestination, which
 * accepts only pages listed in state.pageRefs. The pages therefore have to be imported first, with
 * the same renumber map. References in the text keep their numbers within this source, and their
 * positions are stored beside it.
 */
#include "pdf/merge/source_outline.h"

#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/merge/import.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/source_values.h"
#include "pdf/read/limits.h"

namespace {

bool IsName(const PdfObject& value, std::string_view name) {
  return value.kind == PdfKind::Name && value.text == name;
}

// The destination of an item as an explicit one on a merged page, through
// the import of links: a named one is looked up there, the page reference
// renumbered. Null when it leads to no page of this merge.
PdfObject MergedDestination(PdfMerger& state, PdfDocument& document, const PdfObject& dest, RenumberMap& renumber,
                            const std::unordered_set<std::int32_t>& pages) {
  // The value is wrapped as a /Dest entry because the import treats it as a link's destination by
  // that key; on its own it would be just a string, name or array.
  PdfObject holder;
  holder.kind = PdfKind::Dictionary;
  holder.entries.push_back(PdfDictEntry{"Dest", ResolvedValue(document, dest)});
  holder = ImportValue(state, document, std::move(holder), renumber);
  PdfObject explicitDest = std::move(holder.entries.front().value);
  // A named one comes back as a reference to the one object every link to
  // that name shares; the item keeps the reference.
  const PdfObject* shown = &explicitDest;
  if (explicitDest.kind == PdfKind::Reference && explicitDest.refNum >= kFirstImportedObject) {
    // Turns an object number back into its index in state.objects. A reference that fits no slot
    // stays a reference in `shown` and is turned down below as not being an array.
    const auto slot = static_cast<std::size_t>(explicitDest.refNum - kFirstImportedObject);
    if (slot < state.objects.size()) shown = &state.objects[slot];
  }
  if (shown->kind != PdfKind::Array || shown->items.empty()) return PdfObject();
  const PdfObject& page = shown->items.front();
  if (page.kind != PdfKind::Reference || pages.count(page.refNum) == 0) return PdfObject();
  return explicitDest;
}

}  // namespace

void ImportOutline(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber) {
  std::vector<OutlineItem>& items = state.catalogParts.outline;
  items.clear();
  PdfObject root = ResolvedEntry(document, catalog, "Outlines");
  if (root.kind != PdfKind::Dictionary) return;
  const PdfDictEntry* first = DictFind(root, "First");
  if (!first) return;
  std::unordered_set<std::int32_t> pages;
  for (const PdfObject& page : state.pageRefs) pages.insert(page.refNum);

  struct Pending {
    PdfObject node;
    std::int32_t depth;
  };
  // An item's children are walked before its next sibling: pushed after it.
  std::vector<Pending> pending{{first->value, 0}};
  std::set<std::int32_t> seen;
  while (!pending.empty() && items.size() < kMaxOutlineItems) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    if (next.node.kind == PdfKind::Reference && !seen.insert(next.node.refNum).second) continue;
    // Each item is read once: not kept in the document's cache.
    PdfObject node = next.node.kind == PdfKind::Reference
                         ? document.ResolveDeep(document.TakeObjectForImport(next.node.refNum), 1)
                         : next.node;
    // The chain ends at such an item: its /Next is not read, so siblings after it are not reached.
    if (node.kind != PdfKind::Dictionary) continue;

    OutlineItem item;
    item.depth = next.depth;
    PdfObject title = ResolvedEntry(document, node, "Title");
    if (title.kind == PdfKind::String) item.title = std::move(title.text);
    PdfObject count = ResolvedEntry(document, node, "Count");
    // A positive /Count marks an open item; a negative, zero or missing one leaves it closed.
    item.open = count.kind == PdfKind::Number && count.number > 0;

    PdfObject entries;
    entries.kind = PdfKind::Dictionary;
    // /Dest wins over /A. When it leads to no merged page the item gets no target at all, and /A
    // is not tried in its place.
    if (const PdfDictEntry* dest = DictFind(node, "Dest")) {
      PdfObject target = MergedDestination(state, document, dest->value, renumber, pages);
      if (target.kind != PdfKind::Null) DictSet(entries, "Dest", target);
    } else if (const PdfDictEntry* a = DictFind(node, "A")) {
      PdfObject action = ResolvedValue(document, a->value);
      const PdfDictEntry* d = DictFind(action, "D");
      // A GoTo with a /Next stays an action, since a plain destination would lose the actions
      // chained after it.
      if (IsName(ResolvedEntry(document, action, "S"), "GoTo") && d && !DictFind(action, "Next")) {
        PdfObject target = MergedDestination(state, document, d->value, renumber, pages);
        if (target.kind != PdfKind::Null) DictSet(entries, "Dest", target);
      } else if (action.kind == PdfKind::Dictionary) {
        DictSet(entries, "A", ImportValue(state, document, a->value, renumber));
      }
    }
    PdfObject colour = ResolvedEntry(document, node, "C");
    if (colour.kind == PdfKind::Array && colour.items.size() == 3) {
      bool numbers = true;
      for (const PdfObject& c : colour.items) numbers = numbers && c.kind == PdfKind::Number;
      if (numbers) DictSet(entries, "C", colour);
    }
    PdfObject style = ResolvedEntry(document, node, "F");
    if (style.kind == PdfKind::Number) DictSet(entries, "F", style);
    if (!entries.entries.empty()) {
      // "<<" and ">>" around the entries are left out.
      SerializePdfValue(item.entries, entries, ReferenceShift{kFirstImportedObject, 0, &item.referenceSpots});
      // Two characters go at each end, hence the 4: "<</F 2>>" has 8 characters and leaves the 4
      // of "/F 2". The reference positions count from the start of the text, so they move back by
      // 2 with it.
      item.entries = item.entries.substr(2, item.entries.size() - 4);
      for (std::size_t& spot : item.referenceSpots) spot -= 2;
    }
    items.push_back(std::move(item));

    // The stack gives back the last one pushed. For A with child A1 and sibling B, B goes in first
    // and A1 second, so A1 and all below it come out before B.
    if (const PdfDictEntry* sibling = DictFind(node, "Next")) pending.push_back(Pending{sibling->value, next.depth});
    const PdfDictEntry* child = DictFind(node, "First");
    // Depth starts at 0, so the deepest items kept are at kMaxOutlineDepth - 1; anything below
    // them is dropped, while their siblings are still read.
    if (child && next.depth + 1 < kMaxOutlineDepth) pending.push_back(Pending{child->value, next.depth + 1});
  }
}
