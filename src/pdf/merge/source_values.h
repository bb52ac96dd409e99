// Reading a source's catalog parts (name trees, layers, forms) through the
// references they are stored behind.
#pragma once

#include <functional>
#include <string_view>

#include "pdf/read/document.h"

// `value` itself, or for a Reference the object it leads to (at most ten
// references followed, as PdfDocument::ResolveDeep does).
PdfObject ResolvedValue(PdfDocument& document, const PdfObject& value);

// The first `key` entry of `dictionary`, resolved; Null when there is none.
PdfObject ResolvedEntry(PdfDocument& document, const PdfObject& dictionary, std::string_view key);

// Calls `leaf` for every (key, value) pair of the name or number tree below
// `root` (pairs under `pairsKey`: "Names" or "Nums"), in tree order, values
// as stored. Each referenced node is walked once, at most kMaxNameTreeDepth
// levels deep and kNameTreeVisitAllowance nodes plus one per
// cross-reference entry (pdf/read/limits.h): a crafted tree is cut there.
void WalkTreeLeaves(PdfDocument& document, const PdfObject& root, std::string_view pairsKey,
                    const std::function<void(const PdfObject& key, const PdfObject& value)>& leaf);
