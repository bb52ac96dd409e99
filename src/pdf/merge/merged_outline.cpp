/*
 * Writes the merged outline as numbered PDF objects. The bookmarks and their nested items are
 * first flattened into one depth-first list whose nodes are linked by index, and an index then
 * becomes an object number by adding root + 1. Since the caller numbers what follows from the
 * object count, that count and the list must agree on one object per item plus the root.
 */
#include "pdf/merge/merged_outline.h"

#include <algorithm>

#include "pdf/merge/serializer.h"

namespace {

// One written item: where it sits in the tree and what it says.
struct Node {
  std::int32_t depth = 0;
  bool open = false;
  const Bookmark* source = nullptr;   // a source's own item
  const OutlineItem* item = nullptr;  // else an item of its outline
  std::int32_t shift = 0;             // of the item's references
  std::int64_t parent = -1, prev = -1, next = -1, first = -1, last = -1;  // indices; -1: none (the root as parent)
  std::int64_t visible = 0;  // descendants shown when the item is open
};

PdfObject Ref(std::int64_t number) { return MakeReference(static_cast<std::int32_t>(number)); }

// Builds the list in three passes: collect the nodes, link them by depth, then sum the visible
// counts. Nodes keep pointers into `bookmarks`, which must outlive the result unchanged.
std::vector<Node> Flatten(const std::vector<Bookmark>& bookmarks) {
  std::vector<Node> nodes;
  for (const Bookmark& bookmark : bookmarks) {
    Node own;
    own.source = &bookmark;
    // The size covers items at every level, so 30 items in all leave the source open and 31 close
    // it.
    own.open = bookmark.outline.empty() || bookmark.outline.size() <= kClosedSourceOutlineItems;
    nodes.push_back(own);
    for (const OutlineItem& item : bookmark.outline) {
      Node node;
      // One level down, because the source's own item takes depth 0.
      node.depth = item.depth + 1;
      node.open = item.open;
      node.item = &item;
      node.shift = bookmark.outlineShift;
      nodes.push_back(node);
    }
  }
  // lastAt[d]: the latest item at depth d on the current path.
  std::vector<std::int64_t> lastAt;
  std::int64_t rootFirst = -1;
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(nodes.size()); ++k) {
    Node& node = nodes[static_cast<std::size_t>(k)];
    // A walk's depth grows one level at a time; a deeper jump is taken as one level.
    const std::size_t depth = std::min<std::size_t>(static_cast<std::size_t>(node.depth), lastAt.size());
    node.depth = static_cast<std::int32_t>(depth);
    if (depth < lastAt.size()) {
      node.prev = lastAt[depth];
      nodes[static_cast<std::size_t>(node.prev)].next = k;
      // Forgets deeper levels, so a later child cannot attach to an item under the previous
      // sibling. After depths 0, 1, 2, 1, the next item at depth 2 belongs to the second item at
      // depth 1.
      lastAt.resize(depth + 1);
      lastAt[depth] = k;
    } else {
      lastAt.push_back(k);
    }
    node.parent = depth > 0 ? lastAt[depth - 1] : -1;
    if (node.parent >= 0) {
      Node& parent = nodes[static_cast<std::size_t>(node.parent)];
      if (parent.first < 0) parent.first = k;
      parent.last = k;
    } else if (rootFirst < 0) {
      rootFirst = k;
    }
  }
  // Children come after their parent: counted from the end.
  for (std::size_t k = nodes.size(); k-- > 0;) {
    const Node& node = nodes[k];
    // Going backwards, a node's own total is complete before its parent reads it. A closed child
    // adds only itself: an open source over a closed item with two children and a plain item gets
    // 2, while the closed item keeps 2 of its own.
    if (node.parent >= 0) nodes[static_cast<std::size_t>(node.parent)].visible += 1 + (node.open ? node.visible : 0);
  }
  return nodes;
}

}  // namespace

// Two sources with 3 and 0 outline items need 1 + 4 + 1 = 6 objects.
std::int64_t OutlineObjectCount(const std::vector<Bookmark>& bookmarks) {
  std::int64_t count = 1;
  for (const Bookmark& bookmark : bookmarks) count += 1 + static_cast<std::int64_t>(bookmark.outline.size());
  return count;
}

// Needs at least one bookmark, as /First and /Last of the root must name an item. Offsets are
// pushed in object number order, root first, because the caller's table pairs them with numbers by
// position.
void AppendOutline(std::string& out, std::uint64_t base, std::vector<std::uint64_t>& offsets,
                   const std::vector<Bookmark>& bookmarks, std::int64_t root) {
  const std::vector<Node> nodes = Flatten(bookmarks);
  std::int64_t firstTop = -1, lastTop = -1, shown = 0;
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(nodes.size()); ++k) {
    const Node& node = nodes[static_cast<std::size_t>(k)];
    if (node.parent >= 0) continue;
    if (firstTop < 0) firstTop = k;
    lastTop = k;
    // The root's count covers the top items and whatever shows beneath the open ones.
    shown += 1 + (node.open ? node.visible : 0);
  }
  auto number = [root](std::int64_t index) { return Ref(root + 1 + index); };
  PdfObject outlines;
  outlines.kind = PdfKind::Dictionary;
  DictSet(outlines, "Type", MakeName("Outlines"));
  DictSet(outlines, "First", number(firstTop));
  DictSet(outlines, "Last", number(lastTop));
  DictSet(outlines, "Count", MakeNumber(static_cast<double>(shown)));
  offsets.push_back(base + out.size());
  AppendIndirectObject(out, root, outlines);
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(nodes.size()); ++k) {
    const Node& node = nodes[static_cast<std::size_t>(k)];
    PdfObject entry;
    entry.kind = PdfKind::Dictionary;
    PdfObject title;
    if (node.source) {
      title = MakeTextString(node.source->title);
    } else {
      title.kind = PdfKind::String;
      // An outline item's title is already PDF string text and is used as it stands; only a
      // source's title needs converting.
      title.text = node.item->title;
    }
    DictSet(entry, "Title", title);
    DictSet(entry, "Parent", node.parent >= 0 ? number(node.parent) : Ref(root));
    if (node.prev >= 0) DictSet(entry, "Prev", number(node.prev));
    if (node.next >= 0) DictSet(entry, "Next", number(node.next));
    if (node.first >= 0) {
      DictSet(entry, "First", number(node.first));
      DictSet(entry, "Last", number(node.last));
      // In PDF a negative /Count marks a closed item, its size being what opening it would show:
      // -2 for a closed item with two plain children.
      DictSet(entry, "Count", MakeNumber(static_cast<double>(node.open ? node.visible : -node.visible)));
    }
    if (node.source) {
      PdfObject dest;
      dest.kind = PdfKind::Array;
      dest.items.push_back(MakeReference(node.source->pageObjectNumber));
      dest.items.push_back(MakeName("Fit"));
      DictSet(entry, "Dest", dest);
    }
    offsets.push_back(base + out.size());
    AppendDecimal(out, root + 1 + k);
    out.append(" 0 obj\n");
    SerializePdfValue(out, entry);
    if (node.item && !node.item->entries.empty()) {
      // Relies on the serialized dictionary ending in exactly ">>", with nothing after it.
      out.resize(out.size() - 2);  // the item's own entries go before ">>"
      // These entries are kept as text with source-local numbers, so each noted reference is moved
      // by the source's shift: 12 becomes 112 for a shift of 100.
      AppendRenumberedText(out, node.item->entries, node.item->referenceSpots, node.shift);
      out.append(">>");
    }
    out.append("\nendobj\n");
  }
}
