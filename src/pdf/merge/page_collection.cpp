#include "pdf/merge/page_collection.h"

#include <algorithm>
#include <set>
#include <vector>

#include "base/path.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/import.h"
#include "pdf/merge/form_fields.h"
#include "pdf/merge/link_targets.h"
#include "pdf/merge/optional_content.h"
#include "pdf/merge/page_tree_nodes.h"
#include "pdf/merge/shared_inherited.h"
#include "pdf/merge/signed_signatures.h"
#include "pdf/merge/source_catalog_parts.h"
#include "pdf/merge/source_outline.h"
#include "pdf/merge/structure_tree.h"

namespace {

struct Walk {
  PdfMerger& state;
  PdfDocument& document;
  RenumberMap& renumber;
  std::vector<std::int32_t> ancestors;  // object numbers of the nodes above
  // Numbers of the pages nodes and /Kids arrays met so far: a tree whose
  // levels list the same subtree twice doubles its pages with every level
  // (30 levels in 4 KB make a billion), so each is walked once; a node or
  // /Kids met again is skipped and counted in state.repeatedPageTreeNodes.
  // A page listed twice is two pages of the document, bounded by visitsLeft.
  std::set<std::int32_t> visited;
  std::int64_t visitsLeft = 0;

  bool FirstVisit(std::int32_t number) {
    if (number == 0 || visited.insert(number).second) return true;
    ++state.repeatedPageTreeNodes;
    return false;
  }

  bool Node(const PdfObject& node, InheritedAttributes inherited, int depth) {
    if (depth > kMaxPageTreeDepth || visitsLeft <= 0) return false;
    --visitsLeft;
    TreeItem item = ResolveTreeItem(document, node);
    if (item.number != 0 &&
        std::find(ancestors.begin(), ancestors.end(), item.number) != ancestors.end()) {
      return false;
    }
    if (item.value.kind != PdfKind::Dictionary) return false;
    TreeItem kids;
    const bool pagesNode = IsPagesNode(document, item.value, &kids);
    if (pagesNode && !FirstVisit(item.number)) return false;
    for (const char* key : kInheritableKeys) {
      if (const PdfDictEntry* e = DictFind(item.value, key)) {
        inherited[key] = e->value;
        // What the pages below inherit is imported once, not once per page.
        if (pagesNode) ShareLargeInheritedValue(state, document, renumber, inherited[key]);
      }
    }
    if (!pagesNode) {
      if (!LooksLikePage(item.value, inherited)) return false;
      ImportPage(state, document, std::move(item.value), inherited, renumber, item.number);
      return true;
    }
    if (!FirstVisit(kids.number)) return false;
    if (item.number != 0) ancestors.push_back(item.number);
    for (const PdfObject& kid : kids.value.items) Node(kid, inherited, depth + 1);
    if (item.number != 0) ancestors.pop_back();
    return true;
  }
};

// The end of a source: links into pages the walks never reached go nowhere,
// and a source whose signatures were taken off its pages comes along whole.
bool Settled(PdfMerger& state, PdfDocument& document, const std::u16string& path, bool collected) {
  DropLinksToUnmergedPages(state);
  if (collected && !state.signatureWidgets.empty()) AttachSignedOriginal(state, document, PathFileName(path));
  return collected;
}

}  // namespace

bool WalkPageTree(PdfMerger& state, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, RenumberMap& renumber) {
  state.links.StartWalk();
  Walk walk{state, document, renumber, {}, {}, 0};
  walk.visitsLeft =
      kPageTreeVisitAllowance + kPageTreeVisitsPerXrefEntry * static_cast<std::int64_t>(document.Xref().size());
  return walk.Node(node, std::move(inherited), 0);
}

bool CollectPagesFromCatalog(PdfMerger& state, PdfDocument& document, CollectFailure* failure) {
  auto fail = [failure](CollectFailure why) {
    if (failure) *failure = why;
    return false;
  };
  PdfObject root;
  if (const PdfDictEntry* e = DictFind(document.Trailer(), "Root")) {
    root = e->value;
  } else {
    std::int32_t found = document.FindCatalogByScan();
    if (found <= 0) return fail(CollectFailure::NoCatalog);
    root = MakeReference(found);
  }
  bool xrefHas = false;
  if (root.kind == PdfKind::Reference) {
    auto entry = document.Xref().find(root.refNum);
    xrefHas = entry != document.Xref().end();
    if (xrefHas) {
      LogDebugDiagnostic(u"[dbg] xref[%d] type=%d a=%lld b=%d cached=%d\n", root.refNum, entry->second.type,
                         entry->second.offset, entry->second.gen,
                         static_cast<std::int32_t>(document.IsCached(root.refNum) ? 1 : 0));
    } else {
      LogDebugDiagnostic(u"[dbg] xref 无条目 %d\n", root.refNum);
    }
  }
  PdfObject catalog = ResolveTreeItem(document, root).value;
  LogDebugDiagnostic(u"[dbg] rootRef type=%d refNum=%d rootType=%d xrefHas=%d\n",
                     static_cast<std::int32_t>(root.kind),
                     root.kind == PdfKind::Reference ? root.refNum : std::int32_t{-1},
                     static_cast<std::int32_t>(catalog.kind), static_cast<std::int32_t>(xrefHas ? 1 : 0));
  if (catalog.kind != PdfKind::Dictionary) return fail(CollectFailure::CatalogUnreadable);
  const PdfDictEntry* pages = DictFind(catalog, "Pages");
  if (!pages) return fail(CollectFailure::CatalogWithoutPages);
  // A /Pages that is a page, a font or garbage is no tree: the scan finds
  // the pages instead of this one object standing for the document.
  if (!IsPagesNode(document, ResolveTreeItem(document, pages->value).value)) {
    return fail(CollectFailure::PageTreeUnreadable);
  }
  RenumberMap renumber;
  if (!WalkPageTree(state, document, pages->value, InheritedAttributes(), renumber)) {
    return fail(CollectFailure::PageTreeUnreadable);
  }
  // Layers, form fields, the outline, attachments and the structure, through the same map: the groups and fields the
  // pages use are the objects just imported.
  ImportOptionalContent(state, document, catalog, renumber);
  ImportForm(state, document, catalog, renumber);
  ImportOutline(state, document, catalog, renumber);
  ImportCatalogParts(state, document, catalog, renumber);
  ImportStructure(state, document, catalog, renumber);
  return true;
}

namespace {

// Writes one line for the source when its walks skipped repeated page-tree
// nodes, whichever road ends the collection.
struct RepeatedNodesNote {
  PdfMerger& state;
  const std::u16string& path;
  std::int64_t before;
  ~RepeatedNodesNote() {
    if (state.repeatedPageTreeNodes > before) {
      LogDiagnostic(u"[PdfMerger] 页面树中重复出现的节点已跳过: %s (%lld 次)\n", path,
                    static_cast<long long>(state.repeatedPageTreeNodes - before));
    }
  }
};

// Writes one line for the source when object streams of it were refused for
// the size of their decoded data (their objects read as Null).
struct OversizedStreamsNote {
  PdfDocument& document;
  const std::u16string& path;
  ~OversizedStreamsNote() {
    if (document.ObjectStreamsRefused() > 0) LogDiagnostic(u"[PdfMerger] 解压后数据过大，已跳过: %s\n", path);
  }
};

// The reasons of a diagnostic line: each failure's text and "; ".
void AppendReason(std::u16string& reason, CollectFailure failure) {
  reason.append(FailureText(failure));
  reason.append(u"; ");
}

}  // namespace

bool CollectSourcePages(PdfMerger& state, PdfDocument& document, const std::u16string& path) {
  RepeatedNodesNote note{state, path, state.repeatedPageTreeNodes};
  OversizedStreamsNote oversized{document, path};
  std::u16string reason;
  const std::size_t before = state.pageRefs.size();
  auto xrefCount = [&document] { return static_cast<std::int32_t>(document.Xref().size()); };
  // The catalog's road: true when this source has pages now; a failure of
  // the road itself goes into `to`.
  auto fromCatalog = [&](std::u16string& to) {
    CollectFailure failure{};
    if (!CollectPagesFromCatalog(state, document, &failure)) {
      AppendReason(to, failure);
      return false;
    }
    return state.pageRefs.size() > before;
  };

  if (fromCatalog(reason)) return Settled(state, document, path, true);
  if (state.pageRefs.size() == before) AppendReason(reason, CollectFailure::NoPagesCollected);
  LogDiagnostic(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", path, reason, xrefCount());

  if (document.RebuildXrefByScan()) {
    if (document.RefusedAsEncrypted()) {
      // The scan met an encrypted trailer: nothing of this file is read on.
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path,
                    FailureText(document.EncryptionRefusal()));
      return false;
    }
    std::u16string second;
    if (fromCatalog(second)) {
      LogDiagnostic(u"[PdfMerger] 扫描重建后取到页面: %s\n", path);
      state.recovered = true;
      return Settled(state, document, path, true);
    }
    reason.append(u"重建后:");
    reason.append(second);
  } else {
    AppendReason(reason, CollectFailure::ScanFoundNothing);
  }

  std::vector<std::int32_t> candidates;
  document.FindPageObjectsByScan(candidates);
  if (!candidates.empty()) {
    const std::size_t scanStart = state.pageRefs.size();
    RenumberMap renumber;
    ParentInheritance parents(state, document, renumber);
    state.links.StartWalk();
    for (std::int32_t number : candidates) {
      // A node marked /Page is left to its kids, which the scan finds too.
      PdfObject page = document.GetObject(number);
      if (IsPagesNode(document, page)) continue;
      InheritedAttributes inherited = parents.Of(page);
      ImportPage(state, document, std::move(page), inherited, renumber, number);
    }
    const std::size_t added = state.pageRefs.size() - scanStart;
    if (added > 0) {
      LogDiagnostic(u"[PdfMerger] 直接扫描页面对象取到 %d 页: %s\n", static_cast<std::int32_t>(added), path);
      state.recovered = true;
      return Settled(state, document, path, true);
    }
    AppendReason(reason, CollectFailure::ScanFoundNoPages);
  }
  LogDiagnostic(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n", path, reason, xrefCount());
  return Settled(state, document, path, false);
}
