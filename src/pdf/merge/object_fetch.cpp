#include "pdf/merge/object_fetch.h"

PdfObject FetchObjectForImport(PdfDocument& document, std::int32_t number) {
  if (document.IsCached(number)) return document.GetObject(number);
  auto entry = document.xref.find(number);
  if (entry == document.xref.end() || entry->second.type != 1) return document.GetObject(number);
  // Same reading as GetObject's for a type-1 entry: whatever object sits at
  // the offset, or Null when nothing parsable is there.
  PdfObject parsed;
  if (!document.ParseObjectAt(entry->second.offset, parsed)) return PdfObject();
  return parsed;
}
