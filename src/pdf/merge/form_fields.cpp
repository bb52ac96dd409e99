#include "pdf/merge/form_fields.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/merge/import.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/signed_signatures.h"
#include "pdf/merge/shared_objects.h"
#include "pdf/merge/source_values.h"

namespace {

// The imported object `number` while it is still held in state.objects
// (every object of the source being collected is), or nullptr.
PdfObject* HeldObject(PdfMerger& state, std::int32_t number) {
  // The subtraction is done in 64 bits, so a number below kFirstImportedObject goes negative and
  // is rejected by the range test.
  const std::int64_t index = static_cast<std::int64_t>(number) - kFirstImportedObject;
  if (index < static_cast<std::int64_t>(state.body.offsets.size()) ||
      index >= static_cast<std::int64_t>(state.objects.size())) {
    return nullptr;
  }
  return &state.objects[static_cast<std::size_t>(index)];
}

void MergeResources(PdfMerger& state, PdfDocument& document, const PdfObject& source,
                    std::map<std::int32_t, std::int32_t>& renumber) {
  MergedForm& form = state.form;
  if (form.resources.kind != PdfKind::Dictionary) form.resources.kind = PdfKind::Dictionary;
  for (const PdfDictEntry& category : source.entries) {
    PdfObject entries = ResolvedValue(document, category.value);
    PdfDictEntry* merged = DictFind(form.resources, category.key);
    if (entries.kind != PdfKind::Dictionary) {
      // A category that is not a dictionary, such as a ProcSet array, cannot be merged by entry;
      // it is taken whole, and only if no earlier source set it.
      if (!merged) DictSet(form.resources, category.key, ImportValue(state, document, entries, renumber));
      continue;
    }
    if (!merged || merged->value.kind != PdfKind::Dictionary) {
      PdfObject fresh;
      fresh.kind = PdfKind::Dictionary;
      DictSet(form.resources, category.key, fresh);
      // Looked up again because DictSet may have added the category, which can move the entries
      // `merged` pointed into.
      merged = DictFind(form.resources, category.key);
    }
    for (const PdfDictEntry& entry : entries.entries) {
      // An earlier source's entry of the same name stays. Testing before ImportValue also avoids
      // importing a value that would not be used.
      if (DictFind(merged->value, entry.key)) continue;
      PdfObject value = ImportValue(state, document, entry.value, renumber);
      // ImportValue may have grown the merge state, not form.resources: `merged` is still valid.
      DictSet(merged->value, entry.key, value);
    }
  }
}

// While alive, state.form is the form of the merge as the sources in front
// of this one left it (without their field list), for ImportForm to extend;
// at the end the additions go into the shared form under merged numbers.
// Does nothing when the state's form is the merge's own.
class FormTurn {
 public:
  explicit FormTurn(PdfMerger& state) : state_(state) {
    if (!state.sharedForm) return;
    // The shift is the distance from this source's own object numbers to the merged ones. The
    // copies below start only after the wait, so they include what the earlier sources added.
    shift_ = state.sharedForm->waitForTurn(state.sourceIndex);
    const MergedForm& merged = state.sharedForm->form;
    MergedForm& local = state.form;
    local = MergedForm();
    local.present = merged.present;
    local.resources = merged.resources;
    local.appearance = merged.appearance;
    local.needAppearances = merged.needAppearances;
    local.topNames = merged.topNames;
    // Recorded before anything is added: what is counted here already carries merged numbers and
    // must not be shifted again.
    for (const PdfDictEntry& category : merged.resources.entries) {
      shape_.push_back(category.value.kind == PdfKind::Dictionary ? category.value.entries.size() : kNotDictionary);
    }
  }

  ~FormTurn() {
    if (!state_.sharedForm) return;
    MergedForm& merged = state_.sharedForm->form;
    MergedForm& local = state_.form;
    merged.present = true;
    if (merged.fields.kind != PdfKind::Array) merged.fields.kind = PdfKind::Array;
    for (PdfObject& field : local.fields.items) {
      NoteReferences(field, state_.heldByForm);
      ShiftImportedReferences(field, shift_);
      merged.fields.items.push_back(field);
    }
    for (std::int32_t number : local.listed) merged.listed.insert(number + shift_);
    // Only what this source added holds its numbers: new categories, entries
    // past those the category had, and a category that became a dictionary.
    for (std::size_t c = 0; c < local.resources.entries.size(); ++c) {
      PdfObject& value = local.resources.entries[c].value;
      if (c >= shape_.size() || (shape_[c] == kNotDictionary && value.kind == PdfKind::Dictionary)) {
        NoteReferences(value, state_.heldByForm);
        ShiftImportedReferences(value, shift_);
      } else if (shape_[c] != kNotDictionary && value.kind == PdfKind::Dictionary) {
        for (std::size_t e = shape_[c]; e < value.entries.size(); ++e) {
          NoteReferences(value.entries[e].value, state_.heldByForm);
          ShiftImportedReferences(value.entries[e].value, shift_);
        }
      }
    }
    merged.resources = std::move(local.resources);
    merged.appearance = std::move(local.appearance);
    merged.needAppearances = local.needAppearances;
    merged.topNames = std::move(local.topNames);
    local = MergedForm();
  }

  FormTurn(const FormTurn&) = delete;
  FormTurn& operator=(const FormTurn&) = delete;

 private:
  // The largest size_t cannot be a real entry count.
  static constexpr std::size_t kNotDictionary = static_cast<std::size_t>(-1);

  PdfMerger& state_;
  std::int32_t shift_ = 0;
  std::vector<std::size_t> shape_;  // per resource category: its entry count, or kNotDictionary
};

}  // namespace

// Field "name" with 2 becomes "name_2". A name starting with the UTF-16 mark FE FF gets the bytes
// 00 5F 00 32 instead, which keeps it at two bytes per unit.
std::string FieldNameWithSuffix(const std::string& name, int number) {
  std::string suffix(1, '_');
  suffix.append(std::to_string(number));
  const bool utf16 = name.size() >= 2 && static_cast<unsigned char>(name[0]) == 0xFE &&
                     static_cast<unsigned char>(name[1]) == 0xFF;
  if (!utf16) return name + suffix;
  std::string out = name;
  for (char c : suffix) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

void ImportForm(PdfMerger& state, PdfDocument& document, const PdfObject& catalog,
                std::map<std::int32_t, std::int32_t>& renumber) {
  PdfObject source = ResolvedEntry(document, catalog, "AcroForm");
  if (source.kind != PdfKind::Dictionary) return;
  FormTurn turn(state);
  MergedForm& form = state.form;
  form.present = true;
  if (form.fields.kind != PdfKind::Array) form.fields.kind = PdfKind::Array;

  PdfObject roots = ResolvedEntry(document, source, "Fields");
  if (roots.kind == PdfKind::Array) {
    const std::unordered_set<std::string> taken = form.topNames;  // names of the earlier sources
    // Per clashing name the last suffix given: a source of thousands of
    // fields of one name numbers them on, not from 2 for every one.
    std::unordered_map<std::string, int> lastSuffix;
    for (const PdfObject& root : roots.items) {
      if (root.kind != PdfKind::Reference) continue;  // a field is always an indirect object
      if (FieldTakenWithWidgets(state, document, root)) continue;
      const std::int32_t number = ImportObject(state, document, root.refNum, renumber);
      if (!form.listed.insert(number).second) continue;  // listed twice by the source
      form.fields.items.push_back(MakeReference(number));
      PdfObject* field = HeldObject(state, number);
      PdfDictEntry* title = field ? DictFind(*field, "T") : nullptr;
      if (!title || title->value.kind != PdfKind::String) continue;
      if (taken.count(title->value.text) != 0) {
        int& suffix = lastSuffix.try_emplace(title->value.text, 1).first->second;
        std::string renamed;
        do {
          renamed = FieldNameWithSuffix(title->value.text, ++suffix);
        } while (taken.count(renamed) != 0 || form.topNames.count(renamed) != 0);
        title->value.text = std::move(renamed);
      }
      form.topNames.insert(title->value.text);
    }
  }
  PdfObject resources = ResolvedEntry(document, source, "DR");
  if (resources.kind == PdfKind::Dictionary) MergeResources(state, document, resources, renumber);
  PdfObject appearance = ResolvedEntry(document, source, "DA");
  if (form.appearance.kind == PdfKind::Null && appearance.kind == PdfKind::String) form.appearance = appearance;
  PdfObject need = ResolvedEntry(document, source, "NeedAppearances");
  if (need.kind == PdfKind::Boolean && need.boolValue) form.needAppearances = true;
}

PdfObject MergedForm::Build() const {
  if (!present) return PdfObject();
  PdfObject form;
  form.kind = PdfKind::Dictionary;
  PdfObject list = fields;
  // Forces an array, so that a form without fields still gets an empty Fields entry.
  list.kind = PdfKind::Array;
  DictSet(form, "Fields", list);
  if (resources.kind == PdfKind::Dictionary && !resources.entries.empty()) DictSet(form, "DR", resources);
  if (appearance.kind == PdfKind::String) DictSet(form, "DA", appearance);
  if (needAppearances) {
    PdfObject yes;
    yes.kind = PdfKind::Boolean;
    yes.boolValue = true;
    DictSet(form, "NeedAppearances", yes);
  }
  return form;
}
