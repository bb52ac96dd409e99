// The merged file: a new catalog (1) and flat page tree (2), the imported
// objects from 3 on in numbering order, an outline root and one item per
// bookmark, a classic cross-reference table and a trailer. The bytes depend
// only on the merge state: the same state always gives the same file.
#pragma once

#include <string>

#include "pdf/merge/merger_state.h"

// The whole merged file in memory, allocated once at its exact size. Empty when
// the state has no pages.
std::string BuildMergedPdf(const PdfMerger& state);

// The same bytes, but every imported object is given up as soon as it has been
// copied into the output, so that the state and the file are not both held
// whole. Leaves state.objects as Null values (their count unchanged).
std::string BuildMergedPdfReleasing(PdfMerger& state);

// Builds the file and writes it to `outputPath` in one write, replacing an
// existing file. False when the state has no pages (nothing is created), when
// the file cannot be created, or when not every byte was written (a created
// file then stays as the failed write left it).
bool WriteMergedPdf(const PdfMerger& state, const std::u16string& outputPath);

// As WriteMergedPdf, releasing the state's objects while the file is built
// (see BuildMergedPdfReleasing). The merge driver's form: the state is not
// needed after writing.
bool WriteMergedPdfReleasing(PdfMerger& state, const std::u16string& outputPath);
