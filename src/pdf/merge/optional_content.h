// Optional content (layers) of the merged file. Authors hide layers through
// the default configuration of /OCProperties (a flyer with one layer per
// language shows one); without it every layer shows. The merged catalog gets
// one /OCProperties: /OCGs is the union of the sources' groups, and the
// default configuration /D lists each source's /ON, /OFF, /Order, /RBGroups
// and /Locked one source after the other.
#pragma once

#include <cstdint>
#include <map>

#include "pdf/read/document.h"

struct PdfMerger;

struct OptionalContent {
  bool present = false;  // some source had /OCProperties
  PdfObject groups;      // /OCGs, merged numbers, each group once
  PdfObject on;
  PdfObject off;
  PdfObject order;
  PdfObject radioGroups;
  PdfObject locked;

  // The merged /OCProperties dictionary; Null when no source had one, so a
  // merge without optional content writes nothing new.
  PdfObject Build() const;
};

// Adds the layers of a source collected in a state of its own (`from`, whose
// references are raised by `shift` to the merge's numbers) to `to`: the
// same as if that source had been imported into `to` itself.
void AppendOptionalContent(OptionalContent& to, OptionalContent from, std::int32_t shift);

// Imports the /OCProperties of `catalog` (a source catalog, resolved) with
// the renumber map of the walk that imported its pages, so its groups are
// the objects the pages' content already refers to, and adds it to
// state.optionalContent. A source whose default configuration starts from
// /BaseState /OFF has every group it does not list in /ON added to /OFF.
void ImportOptionalContent(PdfMerger& state, PdfDocument& document, const PdfObject& catalog,
                           std::map<std::int32_t, std::int32_t>& renumber);
