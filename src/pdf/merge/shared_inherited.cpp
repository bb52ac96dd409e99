#include "pdf/merge/shared_inherited.h"

#include <cstdint>
#include <limits>
#include <string>

#include "pdf/merge/import.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/limits.h"

namespace {

// A number with no cross-reference entry and no renumbering yet: nothing of
// the source can name it, so the entry made for it serves only the pages
// that inherit the shared copy.
std::int32_t UnusedSourceNumber(const PdfDocument& document, const RenumberMap& renumber) {
  std::int32_t n = std::numeric_limits<std::int32_t>::min();
  while (document.Xref().count(n) != 0 || renumber.count(n) != 0) ++n;
  return n;
}

}  // namespace

void ShareLargeInheritedValue(PdfMerger& state, PdfDocument& document, RenumberMap& renumber, PdfObject& value) {
  if (value.kind != PdfKind::Array && value.kind != PdfKind::Dictionary) return;
  std::string text;
  SerializePdfValue(text, value);
  if (text.size() <= kSharedInheritedValueBytes) return;
  text = std::string();
  PdfObject imported = ImportValue(state, document, std::move(value), renumber);
  const std::int32_t number = static_cast<std::int32_t>(state.objects.size()) + kFirstImportedObject;
  state.objects.push_back(std::move(imported));
  const std::int32_t source = UnusedSourceNumber(document, renumber);
  renumber.emplace(source, number);
  value = MakeReference(source);
}
