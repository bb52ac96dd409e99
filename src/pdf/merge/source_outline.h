// A source's own outline, read for the merged file, where it goes under the
// source's item: titles, colours and styles as found, each item open or
// closed as it was, destinations pointing at the merged pages.
#pragma once

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// Reads the outline below the /Outlines of `catalog` (a source catalog,
// resolved) into state.catalogParts.outline, replacing what was there, with
// the renumber map of the walk that imported the pages. Named destinations
// and GoTo actions become explicit destinations; an item whose page was not
// merged keeps its place and children without one; other actions are
// imported as they are. Bounded by kMaxOutlineDepth and kMaxOutlineItems;
// every item is read once.
void ImportOutline(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber);
