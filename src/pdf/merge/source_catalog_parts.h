// The catalog parts the merged file gathers from every source besides its
// pages, layers and form: page labels, attached files and the language.
// Page labels keep their meaning per source: each source's ranges start at
// its first page in the merged file, and once any source is labelled the
// pages of the others are labelled with their merged page numbers, so that
// "page 12" is still the twelfth page. Attached files of all sources go into
// one name tree; a later source's name already taken gets "_2", "_3" ... as
// form fields do.
#pragma once

#include <cstdint>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// Reads the /PageLabels, /Names /EmbeddedFiles and /Lang of `catalog` (a
// source catalog, resolved) into state.catalogParts (replacing its labels,
// attachments and language), importing the attached files with the
// renumber map of the walk that imported the pages. Trees are walked with
// the bounds of the destination name tree (kMaxNameTreeDepth,
// kNameTreeVisitAllowance), each node once.
void ImportCatalogParts(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber);

// Adds what a source collected on its own gave (its references raised by
// `shift`) to `merged`: its pages are [firstPage, firstPage + pageCount)
// of the merged file.
void TakeCatalogParts(MergedCatalogParts& merged, SourceCatalogParts parts, std::int32_t firstPage,
                      std::int32_t pageCount, std::int32_t shift);

// The merged /PageLabels of a file of `pageCount` pages; Null when no
// source had labels.
PdfObject MergedPageLabels(const MergedCatalogParts& merged, std::int32_t pageCount);

// The merged /Names dictionary (/EmbeddedFiles only); Null without attachments.
PdfObject MergedNames(const MergedCatalogParts& merged);
