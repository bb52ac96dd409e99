// Sharing what pages inherit. A value written on a /Pages node (typically
// /Resources) reaches every page below it; copied into each page it is
// written once per page, so a 1 MB /Resources over a few thousand leaves
// would make a merged file of gigabytes from a 1 MB source. A large one is
// therefore imported once, as an object of its own, and every page refers to
// that one copy.
#pragma once

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// When `value` is a direct array or dictionary whose text exceeds
// kSharedInheritedValueBytes (pdf/read/limits.h), imports it once into
// `state` and replaces it with a reference that ImportPage renumbers to that
// one object (through an entry of `renumber` under a number the source does
// not use). Smaller values and references are left as they are.
void ShareLargeInheritedValue(PdfMerger& state, PdfDocument& document, RenumberMap& renumber, PdfObject& value);
