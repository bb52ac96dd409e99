#include "pdf/merge/shared_objects.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "pdf/merge/serializer.h"
#include "platform/crypto.h"
#include "platform/fs.h"

namespace {

constexpr std::uint32_t kUnvisited = std::numeric_limits<std::uint32_t>::max();

// Objects of one text with different data compared with a new one at most.
constexpr std::size_t kComparedCopies = 8;

// Dictionaries that are one thing of the document, however alike two of
// them look: two identical pages, annotations or layers stay two.
bool IsIdentityType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"Page",    "Pages",    "Annot", "StructElem", "StructTreeRoot",
                                                "OCG",     "OCMD",     "Outlines", "Catalog", "Sig",
                                                "Bead",    "Thread",   "OBJR",  "MCR"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Keys that only objects with an identity carry: a tree's links (fields,
// outline items, structure elements), an annotation's rectangle and page,
// a key into the structure's parent tree.
bool IsIdentityKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"Parent", "P", "StructParent", "StructParents", "FT",
                                               "Kids",   "Rect", "Pg", "First", "Last", "Prev", "Next"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The references and what no sharing may touch, per object of the source.
struct ObjectGraph {
  explicit ObjectGraph(std::size_t count) : children(count), kept(count, false), pinned(count, false) {}

  std::vector<std::vector<std::uint32_t>> children;  // slots referred to, once each
  std::vector<bool> kept;    // never shared, nor what reaches it
  std::vector<bool> pinned;  // referred to from outside the objects: always written

  // The slot of object `number`, or kUnvisited when it is none of the source's.
  std::uint32_t SlotOf(std::int64_t number) const {
    const std::int64_t slot = number - kFirstImportedObject;
    return slot >= 0 && slot < static_cast<std::int64_t>(children.size()) ? static_cast<std::uint32_t>(slot)
                                                                           : kUnvisited;
  }
};

void Examine(ObjectGraph& graph, std::uint32_t slot, const PdfObject& object) {
  if (object.kind == PdfKind::Null) {
    graph.kept[slot] = true;  // a reserved page, a large object kept as text, a hole
    return;
  }
  std::vector<std::uint32_t>& children = graph.children[slot];
  std::vector<const PdfObject*> pending = {&object};
  while (!pending.empty()) {
    const PdfObject* value = pending.back();
    pending.pop_back();
    if (value->kind == PdfKind::Reference) {
      const std::uint32_t child = graph.SlotOf(value->refNum);
      if (child == kUnvisited) {
        graph.kept[slot] = true;  // the page tree, or beyond the source
      } else {
        children.push_back(child);
      }
      continue;
    }
    for (const PdfDictEntry& entry : value->entries) {
      if (IsIdentityKey(entry.key)) {
        graph.kept[slot] = true;
        // What a tree link or an owner key names has an identity too.
        if (entry.key == "Parent" || entry.key == "P") {
          if (entry.value.kind == PdfKind::Reference) {
            const std::uint32_t target = graph.SlotOf(entry.value.refNum);
            if (target != kUnvisited) graph.kept[target] = true;
          }
        }
      }
      if (entry.key == "Type" && entry.value.kind == PdfKind::Name && IsIdentityType(entry.value.text)) {
        graph.kept[slot] = true;
      }
      pending.push_back(&entry.value);
    }
    for (const PdfObject& item : value->items) pending.push_back(&item);
  }
  std::sort(children.begin(), children.end());
  children.erase(std::unique(children.begin(), children.end()), children.end());
}

void PinNumber(ObjectGraph& graph, std::int64_t number) {
  const std::uint32_t slot = graph.SlotOf(number);
  if (slot != kUnvisited) graph.pinned[slot] = true;
}

void PinReferences(ObjectGraph& graph, const PdfObject& value) {
  std::vector<std::int32_t> numbers;
  NoteReferences(value, numbers);
  for (std::int32_t number : numbers) PinNumber(graph, number);
}

// The reference numbers a text made with recorded spots holds.
void PinTextReferences(ObjectGraph& graph, std::string_view text, const std::vector<std::size_t>& spots) {
  for (std::size_t at : spots) {
    std::int64_t number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') number = number * 10 + (text[at++] - '0');
    PinNumber(graph, number);
  }
}

// Everything of the source's state besides its objects that names them
// keeps those objects as they are numbered.
void PinHeldOutside(ObjectGraph& graph, const PdfMerger& state) {
  for (const PdfObject& page : state.pageRefs) PinReferences(graph, page);
  for (const OutlineItem& item : state.catalogParts.outline) {
    PinTextReferences(graph, item.entries, item.referenceSpots);
  }
  for (const auto& label : state.catalogParts.pageLabels) PinReferences(graph, label.second);
  for (const auto& attachment : state.catalogParts.attachments) PinReferences(graph, attachment.second);
  PinReferences(graph, state.catalogParts.lang);
  const OptionalContent& layers = state.optionalContent;
  for (const PdfObject* value : {&layers.groups, &layers.on, &layers.off, &layers.order, &layers.radioGroups,
                                 &layers.locked}) {
    PinReferences(graph, *value);
  }
  PinReferences(graph, state.form.fields);
  PinReferences(graph, state.form.resources);
  for (std::int32_t number : state.heldByForm) PinNumber(graph, number);
  for (const StructElement& element : state.structure.elements) {
    PinReferences(graph, element.dict);
    for (const StructKid& kid : element.kids) PinReferences(graph, kid.content);
  }
  for (const auto& entry : state.structure.classMap) PinReferences(graph, entry.second);
  for (const auto& [slot, early] : state.earlyTexts) PinTextReferences(graph, early.text, early.referenceSpots);
}

// The slots in an order where an object comes after every object it refers
// to, except those on a cycle with it (Tarjan's components, with explicit
// stacks); `cyclic` marks the objects on a cycle.
std::vector<std::uint32_t> ChildrenFirst(const ObjectGraph& graph, std::vector<bool>& cyclic) {
  const std::size_t count = graph.children.size();
  std::vector<std::uint32_t> order;
  order.reserve(count);
  std::vector<std::uint32_t> index(count, kUnvisited);
  std::vector<std::uint32_t> low(count, 0);
  std::vector<bool> onStack(count, false);
  std::vector<std::uint32_t> component;
  struct Frame {
    std::uint32_t slot;
    std::size_t next;
  };
  std::vector<Frame> calls;
  std::uint32_t counter = 0;
  auto enter = [&](std::uint32_t slot) {
    index[slot] = low[slot] = counter++;
    component.push_back(slot);
    onStack[slot] = true;
    calls.push_back(Frame{slot, 0});
  };
  for (std::uint32_t root = 0; root < count; ++root) {
    if (index[root] != kUnvisited) continue;
    enter(root);
    while (!calls.empty()) {
      Frame& frame = calls.back();
      const std::uint32_t slot = frame.slot;
      const std::vector<std::uint32_t>& children = graph.children[slot];
      if (frame.next < children.size()) {
        const std::uint32_t child = children[frame.next++];
        if (child == slot) cyclic[slot] = true;
        if (index[child] == kUnvisited) {
          enter(child);  // `frame` is not used after this
        } else if (onStack[child]) {
          low[slot] = std::min(low[slot], index[child]);
        }
        continue;
      }
      calls.pop_back();
      if (!calls.empty()) low[calls.back().slot] = std::min(low[calls.back().slot], low[slot]);
      if (low[slot] != index[slot]) continue;
      const std::size_t start = static_cast<std::size_t>(
          std::find(component.rbegin(), component.rend(), slot).base() - component.begin()) - 1;
      const bool loop = component.size() - start > 1;
      for (std::size_t i = start; i < component.size(); ++i) {
        onStack[component[i]] = false;
        if (loop) cyclic[component[i]] = true;
        order.push_back(component[i]);
      }
      component.resize(start);
    }
  }
  return order;
}

ObjectDigest DigestOf(std::string_view bytes, bool& ok) {
  ObjectDigest digest{};
  const std::string hash = platform::Hash(platform::HashKind::Sha256, bytes);
  ok = hash.size() == digest.size();
  if (ok) std::memcpy(digest.data(), hash.data(), digest.size());
  return digest;
}

// The text an object is known by, under the references the shift gives: a
// stream's dictionary (its /Length the size of its data), any other value whole.
void IdentityText(std::string& out, const PdfObject& value, const ReferenceShift& shift) {
  out.clear();
  if (value.kind == PdfKind::Stream) {
    out.push_back('S');
    SerializeStreamHead(out, value, shift);
  } else {
    out.push_back('V');
    SerializePdfValue(out, value, shift);
  }
}

// True when a stream's data is a slice of a file its source was read from.
bool InFile(const PdfObject& value) {
  const std::shared_ptr<const SourceBytes>& source = value.streamData.source();
  return value.kind == PdfKind::Stream && source && source->file;
}

// The data of streams written earlier, read back from their source files
// (the last file mapped is kept for the next).
class WrittenData {
 public:
  // The `size` bytes of data `written` names, or false when they cannot be
  // read as they were when their source was read.
  bool Read(const SharedObjects::Written& written, std::size_t size, std::string_view& data) {
    if (written.file != file_) {
      file_ = written.file;
      mapping_ = platform::MapWholeFile(file_->path);
    }
    if (!mapping_ || !(mapping_->stamp() == file_->stamp)) return false;
    const std::string_view bytes = mapping_->view();
    if (written.offset > bytes.size() || bytes.size() - written.offset < size) return false;
    data = bytes.substr(static_cast<std::size_t>(written.offset), size);
    return true;
  }

 private:
  std::shared_ptr<const SourceFile> file_;
  std::shared_ptr<const platform::FileMapping> mapping_;
};

}  // namespace

std::uint64_t DataSample(std::string_view data) {
  constexpr std::size_t kSampled = 256;
  std::uint64_t sample = 0x9E3779B97F4A7C15u ^ data.size();
  auto mix = [&sample](std::string_view part) {
    std::size_t at = 0;
    for (; at + 8 <= part.size(); at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, part.data() + at, 8);
      sample = (sample ^ word) * 0x100000001B3u;
      sample ^= sample >> 29;
    }
    for (; at < part.size(); ++at) sample = (sample ^ static_cast<unsigned char>(part[at])) * 0x100000001B3u;
  };
  if (data.size() <= 2 * kSampled) {
    mix(data);
  } else {
    mix(data.substr(0, kSampled));
    mix(data.substr(data.size() - kSampled));
  }
  return sample;
}

void NoteReferences(const PdfObject& value, std::vector<std::int32_t>& into) {
  std::vector<const PdfObject*> pending = {&value};
  while (!pending.empty()) {
    const PdfObject* v = pending.back();
    pending.pop_back();
    if (v->kind == PdfKind::Reference) into.push_back(v->refNum);
    for (const PdfObject& item : v->items) pending.push_back(&item);
    for (const PdfDictEntry& entry : v->entries) pending.push_back(&entry.value);
  }
}

void ShareIdenticalObjects(PdfMerger& state, SharedObjects& shared, std::size_t index) {
  const std::size_t first = state.body.offsets.size();
  const std::size_t count = state.objects.size();
  const std::int64_t base = std::int64_t{kFirstImportedObject} + state.numberShift;
  state.writtenAs.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    state.writtenAs[i] = static_cast<std::int32_t>(base + static_cast<std::int64_t>(i));
  }

  // Worked out before the turn, so sources in front need not wait for it:
  // which objects may be shared, in what order, and their streams' digests.
  ObjectGraph graph(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i < first) {
      graph.kept[i] = true;  // written already
      continue;
    }
    Examine(graph, static_cast<std::uint32_t>(i), state.objects[i]);
  }
  PinHeldOutside(graph, state);
  std::vector<bool> cyclic(count, false);
  const std::vector<std::uint32_t> order = ChildrenFirst(graph, cyclic);
  std::vector<bool> shareable(count, false);
  std::vector<ObjectDigest> dataDigests(count);
  bool ok = true;
  for (std::uint32_t slot : order) {
    bool can = !graph.kept[slot] && !cyclic[slot];
    for (std::uint32_t child : graph.children[slot]) can = can && shareable[child];
    const PdfObject& value = state.objects[slot];
    // Data that is no file's cannot be read back once written: its digest stands for it.
    if (can && value.kind == PdfKind::Stream && !InFile(value)) {
      dataDigests[slot] = DigestOf(value.streamData.view(), ok);
      can = ok;
    }
    shareable[slot] = can;
  }

  shared.turns().WaitForThoseBefore(index);
  const ReferenceShift shift{kFirstImportedObject, state.numberShift, nullptr, &state.writtenAs};
  std::string text;
  std::string held;
  WrittenData writtenData;
  bool hasSample = false;  // of the candidate below
  std::uint64_t sample = 0;
  // Is `value` (at `slot`) the object `copy` stands for?
  auto same = [&](std::uint32_t slot, const PdfObject& value, const SharedObjects::Written& copy) {
    const std::uint32_t earlier = graph.SlotOf(static_cast<std::int64_t>(copy.number) - state.numberShift);
    if (earlier != kUnvisited) {
      // Both are still held: the bytes decide.
      const PdfObject& other = state.objects[earlier];
      IdentityText(held, other, shift);
      return held == text && other.streamData.view() == value.streamData.view();
    }
    if (value.kind != PdfKind::Stream) return true;
    const std::string_view data = value.streamData.view();
    if (copy.file) {
      if (!hasSample) {
        sample = DataSample(data);
        hasSample = true;
      }
      std::string_view written;
      return copy.sample == sample && writtenData.Read(copy, data.size(), written) && written == data;
    }
    if (!copy.hasDataDigest) return false;
    if (InFile(value)) dataDigests[slot] = DigestOf(data, ok);
    return ok && dataDigests[slot] == copy.dataDigest;
  };
  for (std::uint32_t slot : order) {
    if (!shareable[slot]) continue;
    const PdfObject& value = state.objects[slot];
    IdentityText(text, value, shift);
    const ObjectDigest digest = DigestOf(text, ok);
    if (!ok) continue;
    std::vector<SharedObjects::Written>& copies = shared.Under(digest);
    const SharedObjects::Written* match = nullptr;
    hasSample = false;
    for (const SharedObjects::Written& copy : copies) {
      if (same(slot, value, copy)) {
        match = &copy;
        break;
      }
    }
    if (match) {
      if (!graph.pinned[slot]) state.writtenAs[slot] = match->number;
      continue;
    }
    // Streams of one dictionary and different data: a few are kept apart,
    // later ones are written as they are without comparing.
    if (copies.size() >= kComparedCopies) continue;
    SharedObjects::Written written;
    written.number = state.writtenAs[slot];
    if (value.kind == PdfKind::Stream) written.sample = DataSample(value.streamData.view());
    if (InFile(value)) {
      written.file = value.streamData.source()->file;
      written.offset = value.streamData.offset();
    } else if (value.kind == PdfKind::Stream) {
      written.hasDataDigest = true;
      written.dataDigest = dataDigests[slot];
    }
    copies.push_back(std::move(written));
  }
  shared.turns().Done(index);
}
