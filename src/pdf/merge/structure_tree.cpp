/*
 * Carries a source's structure elements into the merge in three steps that share StructureTree.
 * ImportStructure walks the source's tree into a flat list where kids are indices, not object
 * numbers, while content items and pages hold imported references. TakeStructure appends that list
 * to the merged one, raising indices by the elements already there and references by the source's
 * shift. AppendStructure then gives the indices object numbers and builds the parent and ID trees
 * from the elements. NumberStructParents writes the matching keys into the source's objects, so
 * its shift and the one given to TakeStructure have to agree.
 */
#include "pdf/merge/structure_tree.h"

#include <set>
#include <utility>

#include "pdf/merge/form_fields.h"
#include "pdf/merge/import.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/source_values.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"

namespace {

// Only a name stored directly matches: a reference to a name counts as a different value.
bool NameIs(const PdfObject& dictionary, std::string_view key, std::string_view name) {
  const PdfDictEntry* entry = DictFind(dictionary, key);
  return entry && entry->value.kind == PdfKind::Name && entry->value.text == name;
}

// Removes repeated entries of the key too; otherwise DictFind would come upon the second one once
// the first is gone.
void Erase(PdfObject& dictionary, std::string_view key) {
  std::erase_if(dictionary.entries, [key](const PdfDictEntry& e) { return e.key == key; });
}

// The walk's state. An element gets its index and its place among its parent's kids as soon as it
// is met, and its contents later from `pending`, so the order in which the stack is emptied does
// not change the order of any /K.
struct StructureWalk {
  PdfMerger& state;
  PdfDocument& document;
  RenumberMap& renumber;
  std::set<std::int32_t> pages;              // this source's merged pages, by number
  std::map<std::int32_t, std::int32_t> met;  // source number -> element index
  struct Pending {
    std::int32_t index;
    PdfObject source;  // the element's dictionary in the source
    PdfObject page;    // the merged page of its nearest ancestor with one, or Null
  };
  std::vector<Pending> pending;
  std::int64_t visitsLeft = 0;
  std::vector<StructKid> rootKids;  // the kids of the source's root

  // The reference lasts only until the next call of Element, which can move the elements to new
  // storage.
  std::vector<StructKid>& KidsOf(std::int32_t owner) {
    return owner < 0 ? rootKids : state.structure.elements[static_cast<std::size_t>(owner)].kids;
  }

  // `pages` holds numbers of the merge state, so the dictionary must have been imported first: a
  // page number of the source would be compared with the wrong numbering.
  bool OnMergedPage(const PdfObject& dictionary) {
    const PdfDictEntry* page = DictFind(dictionary, "Pg");
    return page && page->value.kind == PdfKind::Reference && pages.count(page->value.refNum) != 0;
  }

  // A kid of the element at `owner` (-1: the root), whose merged page is
  // `ownerPage` (Null when it has none or it was not merged).
  void Kid(std::int32_t owner, const PdfObject& value, const PdfObject& ownerPage) {
    const bool ownerOnPage = ownerPage.kind == PdfKind::Reference;
    // Each kid costs one visit, whether it is kept or dropped; past the budget the remaining kids
    // are left out.
    if (--visitsLeft < 0) return;
    if (value.kind == PdfKind::Number) {
      // A bare MCID has a meaning only on its element's page, so it goes when that page was not
      // merged. The root holds elements only.
      if (ownerOnPage && owner >= 0) KidsOf(owner).push_back(StructKid{-1, value});
      return;
    }
    PdfObject kid = ResolvedValue(document, value);
    if (kid.kind != PdfKind::Dictionary) return;
    if (NameIs(kid, "Type", "MCR") || NameIs(kid, "Type", "OBJR")) {
      // Imported before the page test, which needs the new numbers. An item's own /Pg decides over
      // its owner's page, even when it leads to a page left out.
      PdfObject item = ImportValue(state, document, std::move(kid), renumber);
      const bool onPage = DictFind(item, "Pg") ? OnMergedPage(item) : ownerOnPage;
      if (DictFind(item, "Pg") && !onPage) Erase(item, "Pg");
      // Marked content needs its page or stream; an object reference its object.
      const bool kept = NameIs(item, "Type", "MCR") ? onPage || DictFind(item, "Stm") : DictFind(item, "Obj") != nullptr;
      if (kept && owner >= 0) {
        KidsOf(owner).push_back(StructKid{-1, std::move(item)});
      }
      return;
    }
    // The number is recorded before the element exists, with 0 as a placeholder. A second
    // reference to it is dropped, so an element has one parent and a loop ends here. Direct
    // dictionaries have no number and are not recorded.
    if (value.kind == PdfKind::Reference && !met.emplace(value.refNum, 0).second) return;  // met before: a loop or a shared kid
    const std::int32_t index = Element(std::move(kid), ownerPage);
    if (value.kind == PdfKind::Reference) met[value.refNum] = index;
    // KidsOf is called after Element, since adding an element may have moved the list of kids.
    KidsOf(owner).push_back(StructKid{index, PdfObject()});
  }

  // Reserves an empty element so that its parent can name it by index at once; Run fills it later.
  std::int32_t Element(PdfObject source, const PdfObject& page) {
    const std::int32_t index = static_cast<std::int32_t>(state.structure.elements.size());
    state.structure.elements.emplace_back();
    pending.push_back(Pending{index, std::move(source), page});
    return index;
  }

  // Imports the element's own entries and walks its kids. An element
  // without a page of its own is on its ancestor's, and says so.
  void Fill(std::int32_t index, PdfObject source, const PdfObject& inherited) {
    PdfObject kids;
    if (const PdfDictEntry* k = DictFind(source, "K")) kids = k->value;
    // These entries point to other elements, which get new numbers in AppendStructure. They go
    // before the import, so that it does not follow them; /K is walked from the copy taken above.
    for (const char* key : {"P", "K", "Ref"}) Erase(source, key);
    PdfObject dict = ImportValue(state, document, std::move(source), renumber);
    // Set after the import because the inherited page already has its merge number and must not be
    // renumbered again.
    if (!DictFind(dict, "Pg") && inherited.kind == PdfKind::Reference) DictSet(dict, "Pg", inherited);
    const bool onPage = OnMergedPage(dict);
    if (!onPage) Erase(dict, "Pg");
    // An element whose own page was left out does not fall back on its ancestor's: it passes Null
    // on, and bare MCIDs below it are dropped until a descendant names a merged page. Copied
    // before `dict` is moved away.
    PdfObject page = onPage ? DictFind(dict, "Pg")->value : PdfObject();
    state.structure.elements[static_cast<std::size_t>(index)].dict = std::move(dict);
    Kids(index, std::move(kids), page);
  }

  void Kids(std::int32_t index, PdfObject kids, const PdfObject& page) {
    if (kids.kind == PdfKind::Reference) {
      PdfObject resolved = ResolvedValue(document, kids);
      // Only an array is unwrapped. A reference to a single kid stays a reference, because Kid
      // needs its number to recognise an element it has met.
      if (resolved.kind == PdfKind::Array) kids = std::move(resolved);
    }
    if (kids.kind == PdfKind::Array) {
      for (const PdfObject& kid : kids.items) Kid(index, kid, page);
    } else if (kids.kind != PdfKind::Null) {
      Kid(index, kids, page);
    }
  }

  void Run() {
    // Every element met is filled, past the budget without kids.
    while (!pending.empty()) {
      // Moved out before Fill, which pushes further elements onto the same vector.
      Pending next = std::move(pending.back());
      pending.pop_back();
      Fill(next.index, std::move(next.source), next.page);
    }
  }
};

}  // namespace

void ImportStructure(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber) {
  PdfObject root = ResolvedEntry(document, catalog, "StructTreeRoot");
  if (root.kind != PdfKind::Dictionary) return;
  StructureTree& tree = state.structure;
  tree = StructureTree();
  PdfObject roles = ResolvedEntry(document, root, "RoleMap");
  for (const PdfDictEntry& entry : roles.entries) {
    PdfObject role = ResolvedValue(document, entry.value);
    // A role that does not lead to a name is left out, and of repeated names the first counts.
    if (role.kind == PdfKind::Name) tree.roleMap.emplace(entry.key, role.text);
  }
  PdfObject classes = ResolvedEntry(document, root, "ClassMap");
  for (const PdfDictEntry& entry : classes.entries) {
    tree.classMap.emplace(entry.key, ImportValue(state, document, entry.value, renumber));
  }
  StructureWalk walk{state, document, renumber, {}, {}, {}, 0, {}};
  walk.visitsLeft = kNameTreeVisitAllowance + static_cast<std::int64_t>(document.Xref().size());
  // Taken from the pages already imported, which is why the structure comes after them: with none
  // here, content that depends on a page would be dropped.
  for (const PdfObject& page : state.pageRefs) walk.pages.insert(page.refNum);
  // A kid that leads back to the root is a loop.
  if (const PdfDictEntry* self = DictFind(catalog, "StructTreeRoot"); self && self->value.kind == PdfKind::Reference) {
    walk.met.emplace(self->value.refNum, -1);
  }
  if (const PdfDictEntry* k = DictFind(root, "K")) walk.Kids(-1, k->value, PdfObject());
  walk.Run();
  std::vector<std::int32_t> part;
  // Kid puts nothing but elements under the root, so each index here is valid. The part is added
  // even when it is empty: having one is what marks the source as tagged for the functions below.
  for (const StructKid& kid : walk.rootKids) part.push_back(kid.element);
  tree.parts.push_back(std::move(part));
}

void NumberStructParents(PdfMerger& state) {
  if (state.structure.parts.empty()) return;
  // Objects are numbered by position: with a number shift of 100, the object at index 4 becomes
  // kFirstImportedObject + 104. AppendStructure uses the same number as the parent tree's key.
  // Only entries already present are replaced, so an object without one gains none.
  for (std::size_t i = state.body.offsets.size(); i < state.objects.size(); ++i) {
    PdfObject& value = state.objects[i];
    if (value.kind != PdfKind::Dictionary && value.kind != PdfKind::Stream) continue;
    const double number = static_cast<double>(i) + kFirstImportedObject + state.numberShift;
    for (const char* key : {"StructParents", "StructParent"}) {
      if (PdfDictEntry* entry = DictFind(value, key)) entry->value = MakeNumber(number);
    }
  }
}

namespace {

// The name `name` of a source's map takes in the merged map: itself, or
// with a suffix when the merged map gives it another meaning.
template <typename Same>
std::string MergedName(std::map<std::string, PdfObject>& merged, const std::string& name, const PdfObject& value,
                       Same same) {
  std::string unique = name;
  for (int suffix = 2;; ++suffix) {
    auto found = merged.find(unique);
    if (found == merged.end()) {
      merged.emplace(unique, value);
      return unique;
    }
    if (same(found->second, value)) return unique;
    // Built from the original name, so a third meaning gives "Note_3" and not "Note_2_3". If
    // "Note" stands for "P" and a source maps it to "H1", "Note_2" is added; a later source with
    // "Note" as "H1" finds that entry and shares it.
    unique = FieldNameWithSuffix(name, suffix);
  }
}

std::string Text(const PdfObject& value) {
  std::string text;
  SerializePdfValue(text, value);
  return text;
}

// /C may be one name or an array that also holds revision numbers; anything but names is left as
// it is.
void RenameNames(PdfObject& value, const std::map<std::string, std::string>& renamed) {
  if (value.kind == PdfKind::Name) {
    auto found = renamed.find(value.text);
    if (found != renamed.end()) value.text = found->second;
  } else if (value.kind == PdfKind::Array) {
    for (PdfObject& item : value.items) RenameNames(item, renamed);
  }
}

}  // namespace

void TakeStructure(StructureTree& merged, StructureTree source, std::int32_t shift) {
  if (source.parts.empty()) return;
  std::map<std::string, PdfObject> roles;
  // Wrapped as name objects so that MergedName serves both maps; the merged role map itself is
  // extended below.
  for (const auto& [name, role] : merged.roleMap) roles.emplace(name, MakeName(role));
  std::map<std::string, std::string> renamedRoles;
  for (const auto& [name, role] : source.roleMap) {
    std::string unique = MergedName(roles, name, MakeName(role),
                                    [](const PdfObject& a, const PdfObject& b) { return a.text == b.text; });
    merged.roleMap.emplace(unique, role);
    if (unique != name) renamedRoles.emplace(name, unique);
  }
  std::map<std::string, std::string> renamedClasses;
  for (auto& [name, attributes] : source.classMap) {
    // Shifted before the comparison, since attributes are compared by their written text and their
    // references must show final numbers.
    ShiftImportedReferences(attributes, shift);
    std::string unique = MergedName(merged.classMap, name, attributes,
                                    [](const PdfObject& a, const PdfObject& b) { return Text(a) == Text(b); });
    if (unique != name) renamedClasses.emplace(name, unique);
  }
  // Read before the loop adds elements: with 10 merged already, the source's kid 3 becomes 13.
  // Content items keep their -1, which tells them from elements.
  const std::int32_t base = static_cast<std::int32_t>(merged.elements.size());
  for (StructElement& element : source.elements) {
    ShiftImportedReferences(element.dict, shift);
    if (PdfDictEntry* role = DictFind(element.dict, "S")) RenameNames(role->value, renamedRoles);
    if (PdfDictEntry* classes = DictFind(element.dict, "C")) RenameNames(classes->value, renamedClasses);
    for (StructKid& kid : element.kids) {
      if (kid.element >= 0) kid.element += base;
      ShiftImportedReferences(kid.content, shift);
    }
    merged.elements.push_back(std::move(element));
  }
  for (std::vector<std::int32_t>& part : source.parts) {
    for (std::int32_t& top : part) top += base;
    merged.parts.push_back(std::move(part));
  }
}

// Has to equal the number of objects AppendStructure writes. Two parts and five elements make 10:
// parts at first + 3 and first + 4, elements from first + 5 to first + 9.
std::int64_t StructureObjectCount(const StructureTree& tree) {
  if (tree.parts.empty()) return 0;
  // The root, the parent tree, the document element, the parts, the elements.
  return 3 + static_cast<std::int64_t>(tree.parts.size() + tree.elements.size());
}

void AppendStructure(std::string& out, std::uint64_t base, std::vector<std::uint64_t>& offsets,
                     const StructureTree& tree, std::int64_t first) {
  if (tree.parts.empty()) return;
  const std::int64_t parentTree = first + 1;
  const std::int64_t documentElement = first + 2;
  const std::int64_t firstPart = first + 3;
  const std::int64_t firstElement = firstPart + static_cast<std::int64_t>(tree.parts.size());
  auto elementRef = [&](std::int32_t index) { return MakeReference(static_cast<std::int32_t>(firstElement + index)); };
  // The offset is where the object starts, so it is taken before appending. Offsets carry no
  // object number, so the calls below must go in ascending order without gaps.
  auto write = [&](std::int64_t number, const PdfObject& value) {
    offsets.push_back(base + out.size());
    AppendIndirectObject(out, number, value);
  };
  auto structElement = [](const char* role, std::int64_t parent) {
    PdfObject element = MakeDictionary();
    DictSet(element, "Type", MakeName("StructElem"));
    DictSet(element, "S", MakeName(role));
    DictSet(element, "P", MakeReference(static_cast<std::int32_t>(parent)));
    return element;
  };

  // Each element's parent, and the parent tree: by key (a content holder's
  // object number), the element of each MCID, or the element of an object.
  std::vector<std::int64_t> parents(tree.elements.size(), 0);
  // Top elements belong to their source's part; the loop over the kids below sets the parent of
  // the others. 0 stands for no parent.
  for (std::size_t p = 0; p < tree.parts.size(); ++p) {
    for (std::int32_t top : tree.parts[p]) parents[static_cast<std::size_t>(top)] = firstPart + static_cast<std::int64_t>(p);
  }
  std::map<std::int32_t, std::vector<PdfObject>> marked;
  std::map<std::int32_t, std::int32_t> objects;
  std::set<std::string> ids;
  for (std::size_t e = 0; e < tree.elements.size(); ++e) {
    const StructElement& element = tree.elements[e];
    const PdfDictEntry* page = DictFind(element.dict, "Pg");
    for (const StructKid& kid : element.kids) {
      if (kid.element >= 0) {
        parents[static_cast<std::size_t>(kid.element)] = firstElement + static_cast<std::int64_t>(e);
        continue;
      }
      // A bare MCID lies on the element's page. For a marked-content dictionary the stream comes
      // first, then its own page, then the element's, because the parent tree key belongs to the
      // object whose content holds the mark.
      const PdfObject* holder = page ? &page->value : nullptr;
      const PdfObject* mcid = &kid.content;
      if (kid.content.kind == PdfKind::Dictionary) {
        if (NameIs(kid.content, "Type", "OBJR")) {
          const PdfDictEntry* target = DictFind(kid.content, "Obj");
          if (target && target->value.kind == PdfKind::Reference) objects[target->value.refNum] = static_cast<std::int32_t>(e);
          continue;
        }
        const PdfDictEntry* stream = DictFind(kid.content, "Stm");
        const PdfDictEntry* own = DictFind(kid.content, "Pg");
        holder = stream ? &stream->value : own ? &own->value : holder;
        const PdfDictEntry* number = DictFind(kid.content, "MCID");
        mcid = number ? &number->value : nullptr;
      }
      // The upper limit matters because the list below grows to the highest MCID: one huge number
      // would otherwise reserve a slot for each number under it.
      if (!holder || holder->kind != PdfKind::Reference || !mcid || mcid->kind != PdfKind::Number || mcid->number < 0 ||
          mcid->number >= static_cast<double>(kMaxValuesPerObject)) {
        continue;
      }
      std::vector<PdfObject>& slots = marked[holder->refNum];
      const std::size_t at = static_cast<std::size_t>(mcid->number);
      // Unused MCIDs stay Null: 0 and 3 alone make four slots with 1 and 2 empty. If two elements
      // claim the same MCID, the later one keeps it.
      if (slots.size() <= at) slots.resize(at + 1);
      slots[at] = elementRef(static_cast<std::int32_t>(e));
    }
  }

  PdfObject root = MakeDictionary();
  DictSet(root, "Type", MakeName("StructTreeRoot"));
  DictSet(root, "K", MakeReference(static_cast<std::int32_t>(documentElement)));
  DictSet(root, "ParentTree", MakeReference(static_cast<std::int32_t>(parentTree)));
  std::int32_t nextKey = 0;
  PdfObject nums = MakeArray();
  auto objectEntry = objects.begin();
  auto markedEntry = marked.begin();
  // Merges the two sorted maps, because a number tree needs ascending keys and one entry per key.
  // Content at 5 and 9 with objects at 7 and 9 gives 5, 7, 9, the last with the content's list,
  // and a next key of 10.
  while (objectEntry != objects.end() || markedEntry != marked.end()) {
    const bool takeMarked =
        markedEntry != marked.end() && (objectEntry == objects.end() || markedEntry->first <= objectEntry->first);
    const std::int32_t key = takeMarked ? markedEntry->first : objectEntry->first;
    nums.items.push_back(MakeNumber(key));
    if (takeMarked) {
      PdfObject list = MakeArray();
      list.items = markedEntry->second;
      nums.items.push_back(std::move(list));
      if (objectEntry != objects.end() && objectEntry->first == key) ++objectEntry;  // the content's entry holds the key
      ++markedEntry;
    } else {
      nums.items.push_back(elementRef(objectEntry->second));
      ++objectEntry;
    }
    nextKey = key + 1;
  }
  DictSet(root, "ParentTreeNextKey", MakeNumber(nextKey));
  PdfObject roles = MakeDictionary();
  for (const auto& [name, role] : tree.roleMap) DictSet(roles, name, MakeName(role));
  if (!roles.entries.empty()) DictSet(root, "RoleMap", roles);
  PdfObject classes = MakeDictionary();
  for (const auto& [name, attributes] : tree.classMap) DictSet(classes, name, attributes);
  if (!classes.entries.empty()) DictSet(root, "ClassMap", classes);

  // IDs unique across the sources: a later element's clashing ID gets a suffix.
  std::vector<std::string> elementIds(tree.elements.size());
  PdfObject idPairs = MakeArray();
  std::map<std::string, std::int32_t> byId;
  for (std::size_t e = 0; e < tree.elements.size(); ++e) {
    const PdfDictEntry* id = DictFind(tree.elements[e].dict, "ID");
    if (!id || id->value.kind != PdfKind::String) continue;
    std::string unique = id->value.text;
    for (int suffix = 2; byId.count(unique) != 0; ++suffix) unique = FieldNameWithSuffix(id->value.text, suffix);
    byId.emplace(unique, static_cast<std::int32_t>(e));
    elementIds[e] = unique;
  }
  // The map's byte order is the order a name tree needs for its keys.
  for (const auto& [id, element] : byId) {
    PdfObject key;
    key.kind = PdfKind::String;
    key.text = id;
    idPairs.items.push_back(std::move(key));
    idPairs.items.push_back(elementRef(element));
  }
  if (!idPairs.items.empty()) {
    PdfObject idTree = MakeDictionary();
    DictSet(idTree, "Names", idPairs);
    DictSet(root, "IDTree", idTree);
  }
  // The root has the lowest number and so is written first, though it holds the ID tree and the
  // next key; that is why everything above is worked out before any object is written.
  write(first, root);
  PdfObject parentTreeNode = MakeDictionary();
  DictSet(parentTreeNode, "Nums", nums);
  write(parentTree, parentTreeNode);

  PdfObject document = structElement("Document", first);
  PdfObject partRefs = MakeArray();
  for (std::size_t p = 0; p < tree.parts.size(); ++p) {
    partRefs.items.push_back(MakeReference(static_cast<std::int32_t>(firstPart + static_cast<std::int64_t>(p))));
  }
  DictSet(document, "K", partRefs);
  write(documentElement, document);
  for (std::size_t p = 0; p < tree.parts.size(); ++p) {
    PdfObject part = structElement("Part", documentElement);
    PdfObject kids = MakeArray();
    for (std::int32_t top : tree.parts[p]) kids.items.push_back(elementRef(top));
    DictSet(part, "K", kids);
    write(firstPart + static_cast<std::int64_t>(p), part);
  }
  for (std::size_t e = 0; e < tree.elements.size(); ++e) {
    const StructElement& element = tree.elements[e];
    PdfObject dict = element.dict;
    if (dict.kind != PdfKind::Dictionary) dict = MakeDictionary();
    // Final parents are known only here, since /P was removed on import.
    if (parents[e] != 0) DictSet(dict, "P", MakeReference(static_cast<std::int32_t>(parents[e])));
    if (!elementIds[e].empty()) {
      PdfObject id;
      id.kind = PdfKind::String;
      id.text = elementIds[e];
      DictSet(dict, "ID", id);
    }
    PdfObject kids = MakeArray();
    // Indices become references and content items go in as imported, in their original order. An
    // element left with no kids gets no /K.
    for (const StructKid& kid : element.kids) kids.items.push_back(kid.element >= 0 ? elementRef(kid.element) : kid.content);
    if (!kids.items.empty()) DictSet(dict, "K", kids);
    write(firstElement + static_cast<std::int64_t>(e), dict);
  }
}
