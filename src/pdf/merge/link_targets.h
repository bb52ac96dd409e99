// Where links of a source land in the merged file. A reference to one of the
// source's pages met inside imported data (a link's /Dest or /A /D array, an
// annotation's /P) must name that page's merged object, the one in the page
// tree, not a copy of it; a page met that way before the walk reaches it gets
// its number reserved, and the walk fills the slot. Named destinations are
// replaced by the explicit destinations they stand for. State for one walk of
// one source.
#pragma once

#include <cstdint>
#include <set>

#include "pdf/merge/named_destinations.h"
#include "pdf/read/document.h"

struct PdfMerger;

struct LinkTargets {
  std::set<std::int32_t> reservedPages;  // merged numbers waiting for their page
  NamedDestinations names;               // loaded on the first named destination met

  // Called when a walk of a source begins: the names are read afresh (the
  // document may have been rebuilt). Reserved pages stay until
  // DropLinksToUnmergedPages settles them at the end of the source.
  void StartWalk() { names = NamedDestinations(); }
};

// True for a dictionary whose first /Type is /Page.
bool IsPageDictionary(const PdfObject& value);

// Replaces a named /Dest of `dictionary` (a Name or a String), and the named
// /D of a /GoTo action, with the explicit destination from the source's
// tables, or with null when the source does not define the name.
void ResolveNamedDestination(PdfObject& dictionary, PdfDocument& document, LinkTargets& links);

// Pages reserved but never reached by the walk (a rebuilt file that lost
// them): every reference to them among the objects not yet written becomes
// null, so a link into a page that is not merged goes nowhere and stays a
// link. The reserved numbers keep a null object each.
void DropLinksToUnmergedPages(PdfMerger& state);
