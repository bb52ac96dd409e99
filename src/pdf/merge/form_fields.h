// The interactive form of the merged file. Each source's /AcroForm lists the
// roots of its field trees; the merged catalog gets one /AcroForm listing the
// roots of every source, with the resources (/DR) of all, the first default
// appearance (/DA) and /NeedAppearances when any source asked for it. Two
// copies of one form would share every field name, and fields of one name are
// one field (filling one fills the other): the later source's top field is
// renamed, its name followed by "_2" (or the next number free).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "pdf/read/document.h"

struct PdfMerger;

struct MergedForm {
  bool present = false;        // some source had /AcroForm
  PdfObject fields;            // merged references to the field roots
  PdfObject resources;         // /DR: per category, the first source's entry for a name wins
  PdfObject appearance;        // /DA
  bool needAppearances = false;
  std::unordered_set<std::string> topNames;  // /T bytes of the roots listed so far
  std::set<std::int32_t> listed;     // merged numbers in `fields`

  // The merged /AcroForm dictionary; Null when no source had one.
  PdfObject Build() const;
};

// The form of a merge whose sources are collected at the same time, each in
// a state of its own. A source's form depends on the sources in front of it
// (names taken, resources already given), so ImportForm waits until those
// are collected (`waitForTurn`, given the source's index, returns the number
// shift of that source then) and works on a copy in the source's state,
// merged back under the merge's numbers when it is done.
class SharedForm {
 public:
  MergedForm form;
  std::function<std::int32_t(std::size_t)> waitForTurn;
};

// Imports the /AcroForm of `catalog` (a source catalog, resolved) with the
// renumber map of the walk that imported its pages (so the widgets on the
// pages and the fields listed here are the same objects), renames clashing
// top fields among the objects not yet written, and adds the result to
// state.form.
void ImportForm(PdfMerger& state, PdfDocument& document, const PdfObject& catalog,
                std::map<std::int32_t, std::int32_t>& renumber);

// `name` (a field's /T bytes: PDFDocEncoding, or UTF-16BE after FE FF)
// followed by "_" and `number` in the same encoding.
std::string FieldNameWithSuffix(const std::string& name, int number);
