#include "pdf/merge/page_collection.h"

#include <algorithm>
#include <set>
#include <vector>

#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/import.h"
#include "pdf/merge/form_fields.h"
#include "pdf/merge/link_targets.h"
#include "pdf/merge/optional_content.h"
#include "pdf/merge/shared_inherited.h"

namespace {

// Searched in this order on every node.
constexpr const char* kInheritable[] = {"MediaBox", "CropBox", "Rotate", "Resources"};

PdfObject Resolve(PdfDocument& document, const PdfObject& value) {
  if (value.kind != PdfKind::Reference) return value;
  return document.ResolveDeep(document.GetObject(value.refNum), 1);
}

struct Walk {
  PdfMerger& state;
  PdfDocument& document;
  RenumberMap& renumber;
  std::vector<std::int32_t> ancestors;  // object numbers of the nodes above, as referenced
  // Numbers of the nodes and /Kids arrays met so far: a tree whose levels
  // list the same subtree twice doubles its pages with every level (30
  // levels in 4 KB make a billion), so each is walked once; a node or /Kids
  // met again is skipped and counted in state.repeatedPageTreeNodes.
  std::set<std::int32_t> visited;
  std::int64_t visitsLeft = 0;

  bool FirstVisit(const PdfObject& value) {
    if (value.kind != PdfKind::Reference || visited.insert(value.refNum).second) return true;
    ++state.repeatedPageTreeNodes;
    return false;
  }

  bool Node(const PdfObject& node, InheritedAttributes inherited, int depth) {
    if (depth > kMaxPageTreeDepth || visitsLeft <= 0) return false;
    --visitsLeft;
    const bool referenced = node.kind == PdfKind::Reference;
    if (referenced &&
        std::find(ancestors.begin(), ancestors.end(), node.refNum) != ancestors.end()) {
      return false;
    }
    if (!FirstVisit(node)) return false;
    PdfObject resolved = Resolve(document, node);
    if (resolved.kind != PdfKind::Dictionary) return false;
    const PdfDictEntry* type = DictFind(resolved, "Type");
    const PdfDictEntry* kids = DictFind(resolved, "Kids");
    const bool pagesNode = type && type->value.kind == PdfKind::Name && type->value.text == "Pages" && kids;
    for (const char* key : kInheritable) {
      if (const PdfDictEntry* e = DictFind(resolved, key)) {
        inherited[key] = e->value;
        // What the pages below inherit is imported once, not once per page.
        if (pagesNode) ShareLargeInheritedValue(state, document, renumber, inherited[key]);
      }
    }
    if (!pagesNode) {
      ImportPage(state, document, std::move(resolved), inherited, renumber, referenced ? node.refNum : 0);
      return true;
    }
    if (!FirstVisit(kids->value)) return false;
    PdfObject list = Resolve(document, kids->value);
    if (list.kind != PdfKind::Array) return false;
    if (referenced) ancestors.push_back(node.refNum);
    for (const PdfObject& kid : list.items) Node(kid, inherited, depth + 1);
    if (referenced) ancestors.pop_back();
    return true;
  }
};

// The end of a source: links into pages the walks never reached go nowhere.
bool Settled(PdfMerger& state, bool collected) {
  DropLinksToUnmergedPages(state);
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
  PdfObject catalog = Resolve(document, root);
  LogDebugDiagnostic(u"[dbg] rootRef type=%d refNum=%d rootType=%d xrefHas=%d\n",
                     static_cast<std::int32_t>(root.kind),
                     root.kind == PdfKind::Reference ? root.refNum : std::int32_t{-1},
                     static_cast<std::int32_t>(catalog.kind), static_cast<std::int32_t>(xrefHas ? 1 : 0));
  if (catalog.kind != PdfKind::Dictionary) return fail(CollectFailure::CatalogUnreadable);
  const PdfDictEntry* pages = DictFind(catalog, "Pages");
  if (!pages) return fail(CollectFailure::CatalogWithoutPages);
  RenumberMap renumber;
  if (!WalkPageTree(state, document, pages->value, InheritedAttributes(), renumber)) {
    return fail(CollectFailure::PageTreeUnreadable);
  }
  // Layers and form fields, through the same map: the groups and fields the
  // pages use are the objects just imported.
  ImportOptionalContent(state, document, catalog, renumber);
  ImportForm(state, document, catalog, renumber);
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

// The reasons of a diagnostic line: each failure's text and "; ".
void AppendReason(std::u16string& reason, CollectFailure failure) {
  reason.append(FailureText(failure));
  reason.append(u"; ");
}

}  // namespace

bool CollectSourcePages(PdfMerger& state, PdfDocument& document, const std::u16string& path) {
  RepeatedNodesNote note{state, path, state.repeatedPageTreeNodes};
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

  if (fromCatalog(reason)) return Settled(state, true);
  if (state.pageRefs.size() == before) AppendReason(reason, CollectFailure::NoPagesCollected);
  LogDiagnostic(u"[PdfMerger] 常规路径未取到页面: %s 原因=%s xref条目=%d\n", path, reason, xrefCount());

  if (document.RebuildXrefByScan()) {
    if (document.RefusedAsEncrypted()) {
      // The scan met an encrypted trailer: nothing of this file is read on.
      LogDiagnostic(u"[PdfMerger] 跳过无法解析的文件: %s (%s)\n", path, FailureText(OpenFailure::Encrypted));
      return false;
    }
    std::u16string second;
    if (fromCatalog(second)) {
      LogDiagnostic(u"[PdfMerger] 扫描重建后取到页面: %s\n", path);
      state.recovered = true;
      return Settled(state, true);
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
    for (std::int32_t number : candidates) {
      WalkPageTree(state, document, MakeReference(number), InheritedAttributes(), renumber);
    }
    const std::size_t added = state.pageRefs.size() - scanStart;
    if (added > 0) {
      LogDiagnostic(u"[PdfMerger] 直接扫描页面对象取到 %d 页: %s\n", static_cast<std::int32_t>(added), path);
      state.recovered = true;
      return Settled(state, true);
    }
    AppendReason(reason, CollectFailure::ScanFoundNoPages);
  }
  LogDiagnostic(u"[PdfMerger] 诊断: %s 原因=%s xref条目=%d\n", path, reason, xrefCount());
  return Settled(state, false);
}
