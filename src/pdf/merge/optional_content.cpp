#include "pdf/merge/optional_content.h"

#include <algorithm>

#include "pdf/merge/import.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/source_values.h"

namespace {

PdfObject EmptyArray() {
  PdfObject a;
  a.kind = PdfKind::Array;
  return a;
}

void AppendItems(PdfObject& to, const PdfObject& from) {
  if (to.kind != PdfKind::Array) to = EmptyArray();
  if (from.kind != PdfKind::Array) return;
  to.items.insert(to.items.end(), from.items.begin(), from.items.end());
}

bool HoldsReference(const PdfObject& array, std::int32_t number) {
  return array.kind == PdfKind::Array &&
         std::any_of(array.items.begin(), array.items.end(), [number](const PdfObject& item) {
           return item.kind == PdfKind::Reference && item.refNum == number;
         });
}

}  // namespace

void ImportOptionalContent(PdfMerger& state, PdfDocument& document, const PdfObject& catalog,
                           std::map<std::int32_t, std::int32_t>& renumber) {
  PdfObject properties = ResolvedEntry(document, catalog, "OCProperties");
  if (properties.kind != PdfKind::Dictionary) return;
  OptionalContent& merged = state.optionalContent;
  merged.present = true;
  // The arrays are taken out of their dictionaries in the source, whether
  // stored directly or not, and imported on their own: their items are the
  // groups, which the import numbers once per source.
  auto import = [&](const PdfObject& value) {
    return ImportValue(state, document, ResolvedValue(document, value), renumber);
  };
  PdfObject groups = import(ResolvedEntry(document, properties, "OCGs"));
  if (merged.groups.kind != PdfKind::Array) merged.groups = EmptyArray();
  if (groups.kind == PdfKind::Array) {
    for (const PdfObject& group : groups.items) {
      if (group.kind == PdfKind::Reference && !HoldsReference(merged.groups, group.refNum)) {
        merged.groups.items.push_back(group);
      }
    }
  }
  PdfObject config = ResolvedEntry(document, properties, "D");
  if (config.kind != PdfKind::Dictionary) return;
  PdfObject on = import(ResolvedEntry(document, config, "ON"));
  PdfObject off = import(ResolvedEntry(document, config, "OFF"));
  const PdfObject base = ResolvedEntry(document, config, "BaseState");
  if (base.kind == PdfKind::Name && base.text == "OFF" && groups.kind == PdfKind::Array) {
    // The merged configuration starts from ON: this source's unlisted groups
    // must be named OFF to stay hidden.
    for (const PdfObject& group : groups.items) {
      if (group.kind == PdfKind::Reference && !HoldsReference(on, group.refNum) &&
          !HoldsReference(off, group.refNum)) {
        if (off.kind != PdfKind::Array) off = EmptyArray();
        off.items.push_back(group);
      }
    }
  }
  AppendItems(merged.on, on);
  AppendItems(merged.off, off);
  AppendItems(merged.order, import(ResolvedEntry(document, config, "Order")));
  AppendItems(merged.radioGroups, import(ResolvedEntry(document, config, "RBGroups")));
  AppendItems(merged.locked, import(ResolvedEntry(document, config, "Locked")));
}

void AppendOptionalContent(OptionalContent& to, OptionalContent from, std::int32_t shift) {
  if (!from.present) return;
  to.present = true;
  // A source's groups are its own objects: no group of one source is a
  // group of another, so the union is the lists one after the other.
  PdfObject* lists[][2] = {{&to.groups, &from.groups}, {&to.on, &from.on},         {&to.off, &from.off},
                           {&to.order, &from.order},   {&to.radioGroups, &from.radioGroups},
                           {&to.locked, &from.locked}};
  for (auto& [into, list] : lists) {
    ShiftImportedReferences(*list, shift);
    AppendItems(*into, *list);
  }
}

PdfObject OptionalContent::Build() const {
  if (!present) return PdfObject();
  PdfObject config;
  config.kind = PdfKind::Dictionary;
  const std::pair<const char*, const PdfObject*> lists[] = {
      {"ON", &on}, {"OFF", &off}, {"Order", &order}, {"RBGroups", &radioGroups}, {"Locked", &locked}};
  for (const auto& [key, list] : lists) {
    if (list->kind == PdfKind::Array && !list->items.empty()) DictSet(config, key, *list);
  }
  PdfObject properties;
  properties.kind = PdfKind::Dictionary;
  DictSet(properties, "OCGs", groups.kind == PdfKind::Array ? groups : EmptyArray());
  DictSet(properties, "D", config);
  return properties;
}
