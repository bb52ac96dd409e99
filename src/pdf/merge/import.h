// Copying pages and everything they reach into the merge state under new
// object numbers. Numbers are given consecutively from 3, in order of first
// meeting (depth first: an object's own references are numbered before the
// next sibling of the reference that led to it). The work is done with an
// explicit stack, so neither long reference chains nor deeply nested values
// can exhaust the call stack.
#pragma once

#include <cstdint>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// Appends `page` (a dictionary as the page-tree walk resolved it) to
// state.objects after everything it reaches, with the inherited attributes it
// lacks appended in key order and /Parent 2 0 R as its last entry; appends a
// reference to it to state.pageRefs. `sourceNumber` is the page's object
// number in the source (0 when it was not referenced): when imported data
// met earlier referred to it, the page takes the number reserved then;
// otherwise the number is entered into `renumber`, so that later references
// to the page name it rather than a copy.
void ImportPage(PdfMerger& state, PdfDocument& document, PdfObject page,
                const InheritedAttributes& inherited, RenumberMap& renumber, std::int32_t sourceNumber = 0);

// The new number of source object `number`, importing it (and what it
// reaches) on first meeting. A missing or unreadable object becomes Null under
// its new number. Never fails.
std::int32_t ImportObject(PdfMerger& state, PdfDocument& document, std::int32_t number,
                          RenumberMap& renumber);

// `value` with every reference renumbered (importing its target; a reference
// to a page of the source names that page's merged object), /Parent dropped
// from page-tree dictionaries and streams, named destinations replaced by
// explicit ones, and every stream's /Length set to its data's byte count as
// the last entry.
PdfObject ImportValue(PdfMerger& state, PdfDocument& document, PdfObject value,
                      RenumberMap& renumber);

// Raises every reference in `value` to an imported object (numbered
// kFirstImportedObject or more) by `by`: a value of a source collected on its
// own numbers, placed after the objects of the sources in front of it.
void ShiftImportedReferences(PdfObject& value, std::int32_t by);
