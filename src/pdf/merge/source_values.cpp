/*
 * Gives callers a copy of a dictionary value with its references followed.
 */
#include "pdf/merge/source_values.h"

PdfObject ResolvedValue(PdfDocument& document, const PdfObject& value) {
  if (value.kind != PdfKind::Reference) return value;
  // Depth 1 counts the GetObject step already taken.
  return document.ResolveDeep(document.GetObject(value.refNum), 1);
}

PdfObject ResolvedEntry(PdfDocument& document, const PdfObject& dictionary, std::string_view key) {
  const PdfDictEntry* e = DictFind(dictionary, key);
  return e ? ResolvedValue(document, e->value) : PdfObject();
}
