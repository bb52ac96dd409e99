// The merged file: a new catalog (1) and flat page tree (2), the imported
// objects from 3 on in numbering order, an outline root and one item per
// bookmark, a classic cross-reference table and a trailer. The bytes depend
// only on the merge state: the same state always gives the same file.
//
// The file grows in state.body. Objects can be written into it as soon as
// they are final (every object is, once the import of its page has returned),
// so the merge never holds a source's objects and their bytes at once; the
// catalog and page tree, which need the final page count, go into room kept
// at the front. The finished file is one contiguous block, written with one
// write.
#pragma once

#include <string>
#include <string_view>

#include "pdf/merge/pdf_merger.h"

// Writes every imported object not yet written into state.body and leaves it
// Null in state.objects. Only call it between page imports.
void FlushFinishedObjects(PdfMerger& state);

// Completes the file in state.body and returns it; the view lives as long as
// the state. Empty when the state has no pages. After this the state only
// answers the same view again.
std::string_view FinishMergedPdf(PdfMerger& state);

// The merged file of a copy of `state` (which stays as it is).
std::string BuildMergedPdf(const PdfMerger& state);

// Finishes the file and writes it to `outputPath` in one write, replacing an
// existing file. False when the state has no pages (nothing is created), when
// the file cannot be created, or when not every byte was written (a created
// file then stays as the failed write left it).
bool WriteMergedPdf(PdfMerger& state, const std::u16string& outputPath);
