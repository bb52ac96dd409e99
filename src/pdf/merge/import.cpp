#include "pdf/merge/import.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "pdf/merge/cut_content.h"
#include "pdf/merge/early_text.h"
#include "pdf/merge/signed_signatures.h"
#include "pdf/read/stream_decode.h"

namespace {

constexpr std::size_t kNoSlot = std::numeric_limits<std::size_t>::max();

bool KnownFilter(std::string_view name) {
  for (std::string_view known : {"FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode", "RunLengthDecode",
                                 "CCITTFaxDecode", "JBIG2Decode", "DCTDecode", "JPXDecode", "Crypt", "Fl", "LZW",
                                 "AHx", "A85", "RL", "CCF", "DCT"}) {
    if (name == known) return true;
  }
  return false;
}

// A filter no reader knows is most often a damaged one: a flipped bit turns
// /FlateDecode into /FlateDegode, or into -FlateDecode, which reads as a
// string. It is FlateDecode when it is the first filter and the data
// inflates; otherwise it stays what it says, written as a name as a filter
// must be.
void RepairFilterNames(PdfObject& stream) {
  PdfDictEntry* filter = DictFind(stream, "Filter");
  if (!filter) return;
  auto repair = [&stream](PdfObject& item, bool first) {
    if (item.kind != PdfKind::String && (item.kind != PdfKind::Name || KnownFilter(item.text))) return;
    bool whole = false;
    if (first && !InflateReadable(stream, whole).empty()) {
      item = MakeName("FlateDecode");
    } else if (item.kind == PdfKind::String) {
      item = MakeName(std::string_view(item.text));
    }
  };
  repair(filter->value, true);
  for (std::size_t i = 0; i < filter->value.items.size(); ++i) repair(filter->value.items[i], i == 0);
}

// Rewrites values in place. A frame is a container whose children are still
// being visited: either a value held by the caller (stable while the import
// runs) or an object already placed in state.objects, addressed by index
// because that vector grows meanwhile. Children of a container live in its own
// item or entry buffers, which stay put when state.objects reallocates.
class Importer {
 public:
  Importer(PdfMerger& state, PdfDocument& document, RenumberMap& renumber)
      : state_(state), document_(document), renumber_(renumber) {}

  void Run(PdfObject& root) {
    Visit(&root);
    Drain();
  }

 private:
  struct Frame {
    PdfObject* held = nullptr;  // when slot == kNoSlot
    std::size_t slot = kNoSlot;
    std::size_t next = 0;
  };

  PdfObject& Target(const Frame& frame) {
    return frame.slot == kNoSlot ? *frame.held : state_.objects[frame.slot];
  }

  // /Parent goes from page-tree dictionaries only (a page gets 2 0 R back in
  // ImportPage); field trees, popups and the like keep theirs.
  void Prepare(PdfObject& value) {
    if (value.kind == PdfKind::Dictionary) {
      const PdfDictEntry* type = DictFind(value, "Type");
      if (type && type->value.kind == PdfKind::Name && (type->value.text == "Page" || type->value.text == "Pages")) {
        std::erase_if(value.entries, [](const PdfDictEntry& e) { return e.key == "Parent"; });
      }
    } else if (value.kind == PdfKind::Stream) {
      std::erase_if(value.entries,
                    [](const PdfDictEntry& e) { return e.key == "Parent" || e.key == "Length"; });
      RepairFilterNames(value);
    }
  }

  // A named destination becomes a reference to the one object its explicit
  // destination is imported as: a thousand links to one large array give one
  // copy of it, not a thousand.
  void ShareNamedDestination(PdfDictEntry& entry) {
    NamedDestinations& names = state_.links.names;
    if (!names.loaded()) names.Load(document_);
    if (const std::int32_t known = names.ImportedAs(entry.value)) {
      entry.value = MakeReference(known);
      return;
    }
    PdfObject destination = names.Take(document_, entry.value);
    if (destination.kind == PdfKind::Null) {
      entry.value = PdfObject();  // an undefined name goes nowhere
      return;
    }
    const std::size_t slot = state_.objects.size();
    const std::int32_t number = static_cast<std::int32_t>(slot) + kFirstImportedObject;
    names.RememberImported(entry.value, number);
    entry.value = MakeReference(number);  // done with `entry` before state.objects grows
    state_.objects.push_back(std::move(destination));
    stack_.push_back(Frame{nullptr, slot, 0});
  }

  static bool IsContainer(const PdfObject& value) {
    return value.kind == PdfKind::Array || value.kind == PdfKind::Dictionary ||
           value.kind == PdfKind::Stream;
  }

  void Push(PdfObject* held, std::size_t slot) {
    PdfObject& target = slot == kNoSlot ? *held : state_.objects[slot];
    Prepare(target);
    stack_.push_back(Frame{held, slot, 0});
  }

  // Handles one value in place: a container is queued, a reference is
  // renumbered, and an object met for the first time is fetched into its slot
  // and handled the same way (a chain of indirect references is a loop here).
  void Visit(PdfObject* value) {
    if (IsContainer(*value)) {
      Push(value, kNoSlot);
      return;
    }
    if (value->kind != PdfKind::Reference) return;
    std::int32_t source = value->refNum;
    for (;;) {
      auto found = renumber_.find(source);
      if (found != renumber_.end()) {
        *value = MakeReference(found->second);
        return;
      }
      // Entered before the object is read, so a cycle ends at its second meeting.
      std::int32_t number = static_cast<std::int32_t>(state_.objects.size()) + kFirstImportedObject;
      renumber_.emplace(source, number);
      *value = MakeReference(number);  // `value` may live in state.objects: done with it before it grows
      std::size_t slot = state_.objects.size();
      state_.objects.push_back(document_.TakeObjectForImport(source));
      PdfObject& fetched = state_.objects[slot];
      if (IsPageDictionary(fetched)) {
        // A link or /P into a page of this source: the number is the page's
        // own, filled when the walk imports that page.
        fetched = PdfObject();
        state_.links.reservedPages.insert(number);
        return;
      }
      if (fetched.kind == PdfKind::Null) state_.unresolvedImports.push_back(source);
      if (IsContainer(fetched)) {
        Push(nullptr, slot);
        return;
      }
      if (fetched.kind != PdfKind::Reference) return;
      source = fetched.refNum;
      value = &fetched;
    }
  }

  void Drain() {
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      PdfObject& target = Target(frame);
      std::size_t count = target.kind == PdfKind::Array ? target.items.size() : target.entries.size();
      if (frame.next < count) {
        std::size_t index = frame.next++;
        // Visit may grow the stack and state.objects: `frame` and `target` are not used after it.
        Visit(target.kind == PdfKind::Array ? &target.items[index] : &target.entries[index].value);
        continue;
      }
      const Frame done = frame;
      stack_.pop_back();
      if (target.kind == PdfKind::Stream) {
        DictSet(target, "Length", MakeNumber(static_cast<double>(target.streamData.size())));
        continue;
      }
      // Its children are done, so the reference put in for a name is not
      // taken for one of the source's.
      if (PdfDictEntry* named = target.kind == PdfKind::Dictionary ? NamedDestinationEntry(target) : nullptr)
        ShareNamedDestination(*named);
      if (done.slot != kNoSlot) KeepAsTextWhenLarge(state_, done.slot);
    }
  }

  PdfMerger& state_;
  PdfDocument& document_;
  RenumberMap& renumber_;
  std::vector<Frame> stack_;
};

// True when an imported /Contents value leads to nothing: a null, or a
// reference (or an array holding one) to an object that imported as Null.
bool LostContent(const PdfMerger& state, const PdfObject& contents) {
  auto lost = [&state](const PdfObject& value) {
    if (value.kind == PdfKind::Null) return true;
    if (value.kind != PdfKind::Reference) return false;
    const std::int64_t slot = static_cast<std::int64_t>(value.refNum) - kFirstImportedObject;
    return slot >= static_cast<std::int64_t>(state.body.offsets.size()) &&
           slot < static_cast<std::int64_t>(state.objects.size()) &&
           state.objects[static_cast<std::size_t>(slot)].kind == PdfKind::Null;
  };
  if (contents.kind != PdfKind::Array) return lost(contents);
  return std::any_of(contents.items.begin(), contents.items.end(), lost);
}

// Content streams larger than this are written as they are, readable or not:
// inflating them to check would cost more than a damaged page is worth.
constexpr std::size_t kCheckedContentBytes = std::size_t{16} << 20;

// A page's compressed content that stops inflating part way (a flipped bit,
// a zeroed block) is written as the part that inflates, uncompressed: copied
// as it is, it would make the merged file one that readers call broken. So
// is content under a filter no reader knows, which nothing can read.
void KeepReadableContent(PdfMerger& state, const PdfObject& page) {
  const PdfDictEntry* contents = DictFind(page, "Contents");
  if (!contents) return;
  std::vector<std::int32_t> numbers;
  if (contents->value.kind == PdfKind::Reference) numbers.push_back(contents->value.refNum);
  for (const PdfObject& item : contents->value.items) {
    if (item.kind == PdfKind::Reference) numbers.push_back(item.refNum);
  }
  for (std::int32_t number : numbers) {
    const std::int64_t slot = static_cast<std::int64_t>(number) - kFirstImportedObject;
    // Only this page's own, not yet written.
    if (slot < static_cast<std::int64_t>(state.body.offsets.size()) ||
        slot >= static_cast<std::int64_t>(state.objects.size())) {
      continue;
    }
    PdfObject& stream = state.objects[static_cast<std::size_t>(slot)];
    const PdfDictEntry* filter = DictFind(stream, "Filter");
    if (stream.kind != PdfKind::Stream || !filter || filter->value.kind != PdfKind::Name) continue;
    std::string readable;
    if (KnownFilter(filter->value.text)) {
      if (filter->value.text != "FlateDecode" || DictFind(stream, "DecodeParms") ||
          stream.streamData.size() > kCheckedContentBytes) {
        continue;
      }
      bool whole = true;
      readable = InflateReadable(stream, whole);
      if (whole) continue;
      readable += CutContentEnding(readable);
    }
    stream.streamData = std::move(readable);
    std::erase_if(stream.entries, [](const PdfDictEntry& e) { return e.key == "Filter"; });
    DictSet(stream, "Length", MakeNumber(static_cast<double>(stream.streamData.size())));
  }
}

}  // namespace

PdfObject ImportValue(PdfMerger& state, PdfDocument& document, PdfObject value, RenumberMap& renumber) {
  Importer(state, document, renumber).Run(value);
  return value;
}

std::int32_t ImportObject(PdfMerger& state, PdfDocument& document, std::int32_t number,
                          RenumberMap& renumber) {
  PdfObject reference = MakeReference(number);
  Importer(state, document, renumber).Run(reference);
  return reference.refNum;
}

void ImportPage(PdfMerger& state, PdfDocument& document, PdfObject page,
                const InheritedAttributes& inherited, RenumberMap& renumber, std::int32_t sourceNumber) {
  PdfObject copy;
  copy.kind = PdfKind::Dictionary;
  copy.entries = std::move(page.entries);
  // A page keeps no /Kids: a damaged node taken as a page would otherwise
  // write a tree inside a page.
  std::erase_if(copy.entries, [](const PdfDictEntry& e) { return e.key == "Parent" || e.key == "Kids"; });
  for (const auto& [key, value] : inherited) {
    if (!DictFind(copy, key)) copy.entries.push_back(PdfDictEntry{key, value});
  }
  const std::string stamps = TakeSignedSignatureWidgets(state, document, copy);
  Importer(state, document, renumber).Run(copy);
  KeepReadableContent(state, copy);
  if (const PdfDictEntry* contents = DictFind(copy, "Contents"); contents && LostContent(state, contents->value)) {
    ++state.pagesWithoutContent;
  }
  AppendStampContent(state, copy, stamps);
  DictSet(copy, "Parent", MakeReference(kPageTreeRootObject));
  auto known = sourceNumber > 0 ? renumber.find(sourceNumber) : renumber.end();
  std::int32_t number = 0;
  if (known != renumber.end() && state.links.reservedPages.erase(known->second) != 0) {
    number = known->second;  // a link met earlier reserved this number
    state.objects[static_cast<std::size_t>(number - kFirstImportedObject)] = std::move(copy);
  } else {
    number = static_cast<std::int32_t>(state.objects.size()) + kFirstImportedObject;
    state.objects.push_back(std::move(copy));
    // Links met from now on land on this page.
    if (sourceNumber > 0) renumber.emplace(sourceNumber, number);
  }
  state.pageRefs.push_back(MakeReference(number));
}

void ShiftImportedReferences(PdfObject& value, std::int32_t by) {
  if (by == 0) return;
  std::vector<PdfObject*> pending = {&value};
  while (!pending.empty()) {
    PdfObject* v = pending.back();
    pending.pop_back();
    if (v->kind == PdfKind::Reference && v->refNum >= kFirstImportedObject) v->refNum += by;
    for (PdfObject& item : v->items) pending.push_back(&item);
    for (PdfDictEntry& entry : v->entries) pending.push_back(&entry.value);
  }
}
