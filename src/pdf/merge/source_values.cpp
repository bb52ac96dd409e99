#include "pdf/merge/source_values.h"

PdfObject ResolvedValue(PdfDocument& document, const PdfObject& value) {
  if (value.kind != PdfKind::Reference) return value;
  PdfObject object = document.GetObject(value.refNum);
  // ResolveDeep copies what it is given: a large object is not copied twice.
  if (object.kind != PdfKind::Reference) return object;
  return document.ResolveDeep(object, 1);
}

PdfObject ResolvedEntry(PdfDocument& document, const PdfObject& dictionary, std::string_view key) {
  const PdfDictEntry* e = DictFind(dictionary, key);
  return e ? ResolvedValue(document, e->value) : PdfObject();
}
