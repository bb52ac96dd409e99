/*
 * Follows stored references to the objects behind them and, on top of that, walks name and number
 * trees with an explicit stack instead of recursion. A missing entry or a value of the wrong kind
 * ends up as Null or is skipped, so callers only need to test the kind they get back.
 */
#include "pdf/merge/source_values.h"

#include <set>
#include <utility>
#include <vector>

#include "pdf/read/limits.h"

PdfObject ResolvedValue(PdfDocument& document, const PdfObject& value) {
  if (value.kind != PdfKind::Reference) return value;
  PdfObject object = document.GetObject(value.refNum);
  // ResolveDeep copies what it is given: a large object is not copied twice.
  if (object.kind != PdfKind::Reference) return object;
  return document.ResolveDeep(object, 1);
}

PdfObject ResolvedEntry(PdfDocument& document, const PdfObject& dictionary, std::string_view key) {
  const PdfDictEntry* e = DictFind(dictionary, key);
  return e ? ResolvedValue(document, e->value) : PdfObject();
}

void WalkTreeLeaves(PdfDocument& document, const PdfObject& root, std::string_view pairsKey,
                    const std::function<void(const PdfObject& key, const PdfObject& value)>& leaf) {
  struct Node {
    PdfObject value;
    int depth;
  };
  std::vector<Node> pending{{root, 0}};
  std::set<std::int32_t> seen;
  std::int64_t visitsLeft = kNameTreeVisitAllowance + static_cast<std::int64_t>(document.Xref().size());
  while (!pending.empty() && visitsLeft-- > 0) {
    Node node = std::move(pending.back());
    pending.pop_back();
    // Only referenced nodes can form a loop, so only they are remembered; direct ones are bounded
    // by the depth and the visit allowance.
    if (node.value.kind == PdfKind::Reference && !seen.insert(node.value.refNum).second) continue;
    PdfObject dictionary = ResolvedValue(document, node.value);
    if (dictionary.kind != PdfKind::Dictionary) continue;
    PdfObject pairs = ResolvedEntry(document, dictionary, pairsKey);
    if (pairs.kind == PdfKind::Array) {
      // A last key without a value is ignored: of five items, (0, 1) and (2, 3) are passed on.
      for (std::size_t i = 0; i + 1 < pairs.items.size(); i += 2) leaf(pairs.items[i], pairs.items[i + 1]);
    }
    PdfObject kids = ResolvedEntry(document, dictionary, "Kids");
    if (kids.kind != PdfKind::Array || node.depth >= kMaxNameTreeDepth) continue;
    // Pushed in reverse, since the stack gives back the last one first: the first kid is walked
    // next, which keeps tree order.
    for (auto kid = kids.items.rbegin(); kid != kids.items.rend(); ++kid) pending.push_back(Node{*kid, node.depth + 1});
  }
}
