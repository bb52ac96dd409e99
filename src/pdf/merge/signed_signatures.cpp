/*
 * Takes signed signature fields out of a source's pages while keeping what they showed.
 * TakeSignedSignatureWidgets works on a page before its import, with IsSignedSignatureField
 * picking the widgets; the drawing text it returns is for AppendStampContent, once the page is
 * imported. The numbers it leaves in state.signatureWidgets are what FieldTakenWithWidgets checks
 * form fields against, so the pages have to be done first. New streams and dictionaries go to the
 * end of state.objects.
 */
#include "pdf/merge/signed_signatures.h"

#include <set>
#include <utility>

#include "pdf/merge/appearance_stamp.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/source_values.h"

// Climbs from the field towards the root, each of /FT and /V being settled by the first node that
// has it. A nearest /FT other than /Sig, or a nearest /V that is not a dictionary, answers false
// at once, even if a higher ancestor would fit.
bool IsSignedSignatureField(PdfDocument& document, const PdfObject& field) {
  PdfObject node = field;
  std::set<std::int32_t> seen;
  bool typeFound = false;
  bool valueFound = false;
  for (int level = 0; level <= kMaxFieldAncestors && node.kind == PdfKind::Dictionary; ++level) {
    // The nearest /FT and /V count, as for every inherited field attribute.
    if (!typeFound) {
      if (const PdfDictEntry* type = DictFind(node, "FT")) {
        PdfObject resolved = ResolvedValue(document, type->value);
        if (resolved.kind != PdfKind::Name || resolved.text != "Sig") return false;
        typeFound = true;
      }
    }
    if (!valueFound) {
      if (const PdfDictEntry* value = DictFind(node, "V")) {
        if (ResolvedValue(document, value->value).kind != PdfKind::Dictionary) return false;
        valueFound = true;
      }
    }
    if (typeFound && valueFound) return true;
    const PdfDictEntry* parent = DictFind(node, "Parent");
    // Only an indirect /Parent is followed. A number already in seen means the chain loops, and
    // the answer is then false.
    if (!parent || parent->value.kind != PdfKind::Reference || !seen.insert(parent->value.refNum).second) break;
    node = ResolvedValue(document, parent->value);
  }
  return false;
}

std::string TakeSignedSignatureWidgets(PdfMerger& state, PdfDocument& document, PdfObject& page) {
  PdfDictEntry* annots = DictFind(page, "Annots");
  if (!annots) return {};
  PdfObject list = ResolvedValue(document, annots->value);
  if (list.kind != PdfKind::Array) return {};
  std::vector<std::pair<std::int32_t, PdfObject>> taken;  // source number (0: direct), the widget
  PdfObject kept = MakeArray();
  for (PdfObject& item : list.items) {
    PdfObject annotation = ResolvedValue(document, item);
    const PdfDictEntry* subtype = DictFind(annotation, "Subtype");
    const bool widget = subtype && subtype->value.kind == PdfKind::Name && subtype->value.text == "Widget";
    if (widget && IsSignedSignatureField(document, annotation)) {
      taken.emplace_back(item.kind == PdfKind::Reference ? item.refNum : 0, std::move(annotation));
    } else {
      kept.items.push_back(std::move(item));
    }
  }
  if (taken.empty()) return {};
  PdfObject resources;
  if (const PdfDictEntry* entry = DictFind(page, "Resources")) resources = ResolvedValue(document, entry->value);
  // Leaving here, before a number is recorded or the page is changed, keeps the widgets on the
  // page and their fields in the form.
  if (resources.kind != PdfKind::Dictionary && DictFind(page, "Resources")) return {};
  std::string stamps;
  for (const auto& [number, annotation] : taken) {
    // Recorded before the checks below, so that a hidden widget, or one without a usable
    // appearance, still leaves the page and the form; it just draws nothing. A direct annotation
    // has no number to record.
    if (number != 0) state.signatureWidgets.insert(number);
    if ((AnnotationFlags(document, annotation) & kAnnotationHidden) != 0) continue;
    // A direct appearance stream would be written inside the resources; files
    // hold their appearances as objects of their own.
    AppearanceStamp stamp;
    if (!FindAppearanceStamp(document, annotation, stamp) || stamp.form.kind != PdfKind::Reference) continue;
    stamps.append(StampContent(stamp.matrix, AddStampToResources(document, resources, stamp.form)));
  }
  DictSet(page, "Annots", kept);
  if (!stamps.empty()) DictSet(page, "Resources", resources);
  return stamps;
}

namespace {

// A new object in state.objects; its merged number.
std::int32_t AddObject(PdfMerger& state, PdfObject value) {
  // Read before the push: with two objects in the list the new one gets kFirstImportedObject + 2.
  const std::int32_t number = static_cast<std::int32_t>(state.objects.size()) + kFirstImportedObject;
  state.objects.push_back(std::move(value));
  return number;
}

PdfObject ContentStream(std::string data) {
  PdfObject stream;
  stream.kind = PdfKind::Stream;
  DictSet(stream, "Length", MakeNumber(static_cast<double>(data.size())));
  stream.streamData = StreamBytes(std::move(data));
  return stream;
}

}  // namespace

// The q and Q pair undoes what the page's content did to the graphics state, such as a scaled
// matrix, which would otherwise move or resize the stamps.
void AppendStampContent(PdfMerger& state, PdfObject& page, const std::string& stamps) {
  if (stamps.empty()) return;
  PdfObject contents = MakeArray();
  contents.items.push_back(MakeReference(AddObject(state, ContentStream("q\n"))));
  if (const PdfDictEntry* old = DictFind(page, "Contents")) {
    if (old->value.kind == PdfKind::Array) {
      for (const PdfObject& item : old->value.items) contents.items.push_back(item);
    } else if (old->value.kind == PdfKind::Reference) {
      contents.items.push_back(old->value);
    }
  }
  // The leading line break keeps Q apart from the last token of the page's own content.
  std::string tail = "\nQ\n";
  tail.append(stamps);
  contents.items.push_back(MakeReference(AddObject(state, ContentStream(std::move(tail)))));
  DictSet(page, "Contents", contents);
}

bool FieldTakenWithWidgets(const PdfMerger& state, PdfDocument& document, const PdfObject& root) {
  if (state.signatureWidgets.empty() || root.kind != PdfKind::Reference) return false;
  if (state.signatureWidgets.count(root.refNum) != 0) return true;
  PdfObject field = ResolvedValue(document, root);
  PdfObject kids = field.kind == PdfKind::Dictionary ? ResolvedEntry(document, field, "Kids") : PdfObject();
  // Without the empty check, a field with no kids would pass the loop below and count as taken.
  if (kids.kind != PdfKind::Array || kids.items.empty()) return false;
  for (const PdfObject& kid : kids.items) {
    if (kid.kind != PdfKind::Reference || state.signatureWidgets.count(kid.refNum) == 0) return false;
  }
  return true;
}

void AttachSignedOriginal(PdfMerger& state, PdfDocument& document, const std::u16string& fileName) {
  const std::shared_ptr<SourceBytes>& block = document.Bytes().Block();
  if (!block) return;
  // The file as it is, bytes before a late header included: what was signed.
  const std::size_t size = block->view().size();
  PdfObject embedded;
  embedded.kind = PdfKind::Stream;
  DictSet(embedded, "Type", MakeName("EmbeddedFile"));
  // #2F is the slash of application/pdf, which has to be escaped inside a PDF name.
  DictSet(embedded, "Subtype", MakeName("application#2Fpdf"));
  PdfObject params = MakeDictionary();
  DictSet(params, "Size", MakeNumber(static_cast<double>(size)));
  DictSet(embedded, "Params", params);
  DictSet(embedded, "Length", MakeNumber(static_cast<double>(size)));
  embedded.streamData = StreamBytes(block, 0, size);
  const std::int32_t data = AddObject(state, std::move(embedded));

  const PdfObject name = MakeTextString(fileName);
  PdfObject file = MakeDictionary();
  DictSet(file, "Type", MakeName("Filespec"));
  DictSet(file, "F", name);
  DictSet(file, "UF", name);
  PdfObject streams = MakeDictionary();
  DictSet(streams, "F", MakeReference(data));
  DictSet(file, "EF", streams);
  DictSet(file, "AFRelationship", MakeName("Source"));
  const std::int32_t number = AddObject(state, std::move(file));
  // ImportCatalogParts clears the attachments but not associatedFiles, so this has to run after it
  // or the name tree loses the entry. Both lists refer to the same file specification by its
  // number within this source; TakeCatalogParts shifts each of them later.
  state.catalogParts.attachments.emplace_back(name.text, MakeReference(number));
  state.catalogParts.associatedFiles.push_back(MakeReference(number));
}
