// Finding the pages of one source and handing each, with the attributes it
// inherits, to ImportPage. When the trailer, catalog and page tree yield no
// page, two recovery roads follow: a rebuild of the cross-reference data by
// scanning the file, then a direct scan for page objects. Each road's outcome
// goes to the diagnostic log.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/log/failure_codes.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"

// A walk is bounded by kMaxPageTreeDepth levels and by a visit allowance of
// kPageTreeVisitAllowance nodes plus kPageTreeVisitsPerXrefEntry per
// cross-reference entry (pdf/read/limits.h); a /Kids entry that leads back to
// one of its own ancestors is cut at the repeated node.

// True when at least one page of this source reached state.pageRefs. Writes
// the "[PdfMerger] " lines of the roads taken; never throws, and pages already
// appended stay appended.
bool CollectSourcePages(PdfMerger& state, PdfDocument& document, const std::u16string& path);

// Walks the tree below the catalog's /Pages with a new renumber map. False
// when the catalog or its /Pages cannot be reached or the walk fails; then
// `failure` (when given) says which: NoCatalog, CatalogUnreadable,
// CatalogWithoutPages or PageTreeUnreadable.
bool CollectPagesFromCatalog(PdfMerger& state, PdfDocument& document, CollectFailure* failure);

// Resolves `node`, adds its inheritable attributes to `inherited`, and either
// walks its /Kids (a /Type /Pages node with /Kids) or imports it as a page.
// False when the node is not a dictionary, a pages node's /Kids is not an
// array, or the node is cut (cycle, depth, visit allowance); true otherwise,
// also when some children failed.
bool WalkPageTree(PdfMerger& state, PdfDocument& document, const PdfObject& node,
                  InheritedAttributes inherited, RenumberMap& renumber);
