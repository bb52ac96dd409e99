// The tagged structure of a merged file: one /Document element with a /Part
// per tagged source, holding that source's elements. The elements are kept
// aside while the sources are collected and written after the body, so the
// body never refers to them; a page, an annotation or a form XObject that
// carries content of the structure takes its own object number as its key
// in the parent tree, which makes keys unique across sources without the
// sources knowing each other. The parent tree and the ID tree are rebuilt
// from the elements rather than read from the sources, so a source's own
// number trees are never walked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdf/read/object.h"

// A kid of an element: another element (by index) or a content item (an
// MCID, a marked-content or object reference dictionary), in /K order.
struct StructKid {
  std::int32_t element = -1;
  PdfObject content;
};

struct StructElement {
  PdfObject dict;  // the element's entries besides /P, /K and /Ref, imported
  std::vector<StructKid> kids;
};

struct StructureTree {
  std::vector<StructElement> elements;
  std::vector<std::vector<std::int32_t>> parts;  // per tagged source, the elements under its root
  std::map<std::string, std::string> roleMap;
  std::map<std::string, PdfObject> classMap;
};

struct PdfMerger;
class PdfDocument;
using RenumberMap = std::map<std::int32_t, std::int32_t>;

// Reads the /StructTreeRoot of `catalog` into state.structure (one part),
// importing what the elements refer to with the walk's renumber map. Called
// after the pages are imported: content on a page that was not merged is
// dropped with the element's /Pg, the element stays. The tree is walked
// without recursion, each element once, at most kNameTreeVisitAllowance
// elements and kids plus one per cross-reference entry.
void ImportStructure(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber);

// Sets the /StructParents or /StructParent of every object of a tagged
// source's block to the object's final number (state.numberShift known).
void NumberStructParents(PdfMerger& state);

// Adds a source's tree (its references raised by `shift`) to `merged`; a
// role or class name the merged maps already give another meaning is
// renamed "_2", "_3" ... in the elements that use it.
void TakeStructure(StructureTree& merged, StructureTree source, std::int32_t shift);

// The objects of the merged structure, numbered from `first`: the root
// first. Empty without tagged sources.
std::int64_t StructureObjectCount(const StructureTree& tree);
void AppendStructure(std::string& out, std::uint64_t base, std::vector<std::uint64_t>& offsets,
                     const StructureTree& tree, std::int64_t first);
