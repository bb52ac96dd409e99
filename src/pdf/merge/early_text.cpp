#include "pdf/merge/early_text.h"

#include <string>
#include <vector>

#include "pdf/merge/serializer.h"

namespace {

// True when `value` holds more than `limit` values; stops counting there.
bool HoldsMoreThan(const PdfObject& value, std::size_t limit) {
  std::size_t seen = 0;
  // An explicit stack keeps deep nesting off the call stack. Containers count too: an array of two
  // numbers is three values.
  std::vector<const PdfObject*> pending = {&value};
  while (!pending.empty()) {
    const PdfObject* v = pending.back();
    pending.pop_back();
    if (++seen > limit) return true;
    for (const PdfObject& item : v->items) pending.push_back(&item);
    for (const PdfDictEntry& entry : v->entries) pending.push_back(&entry.value);
  }
  return false;
}

}  // namespace

void KeepAsTextWhenLarge(PdfMerger& state, std::size_t slot) {
  PdfObject& value = state.objects[slot];
  if (value.kind == PdfKind::Stream || !HoldsMoreThan(value, kEarlyTextValues)) return;
  // Its key in the parent tree is set once its number is final.
  if (DictFind(value, "StructParent") || DictFind(value, "StructParents")) return;
  EarlyText early;
  SerializePdfValue(early.text, value, ReferenceShift{kFirstImportedObject, 0, &early.referenceSpots});
  state.earlyTexts.emplace(slot, std::move(early));
  PdfObject released = std::move(value);
  value = PdfObject();
}
