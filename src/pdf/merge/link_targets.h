// Where links of a source land in the merged file. A reference to one of the
// source's pages met inside imported data (a link's /Dest or /A /D array, an
// annotation's /P) must name that page's merged object, the one in the page
// tree, not a copy of it; a page met that way before the walk reaches it gets
// its number reserved, and the walk fills the slot. Named destinations are
// replaced by references to the explicit destinations they stand for. State for one walk of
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

// The entry of `dictionary` that names a destination (a Name or a String):
// its /Dest, or the /D of a /GoTo action; null when there is none.
PdfDictEntry* NamedDestinationEntry(PdfObject& dictionary);

// Pages reserved but never reached by the walk (a rebuilt file that lost
// them): every reference to them among the objects not yet written becomes
// null, so a link into a page that is not merged goes nowhere and stays a
// link. The reserved numbers keep a null object each.
void DropLinksToUnmergedPages(PdfMerger& state);
