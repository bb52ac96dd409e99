#include "pdf/merge/merged_writer.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/cross_reference_stream.h"
#include "pdf/merge/document_info.h"
#include "pdf/merge/merged_outline.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/source_catalog_parts.h"
#include "pdf/merge/structure_tree.h"
#include "pdf/merge/tool_mark.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"

void LogSourceChanged(const std::u16string& path) {
  LogDiagnostic(u"[PdfMerger] 源文件在合并期间被改动或无法再读取，未写出: %s\n", path);
}

namespace {

// The most written at once: large enough for few calls, small enough that
// the kernel never takes a whole file in one go.
constexpr std::size_t kWritePieceBytes = 4 * 1024 * 1024;

// Stream data from this size on is moved into the body rather than copied.
constexpr std::size_t kMovedStreamBytes = 16 * 1024;

void AppendObject(std::string& out, std::int64_t number, const PdfObject& value) {
  AppendIndirectObject(out, number, value);
}

// One object into the body: its text through `scratch`, a stream's data
// straight from the object.
void AppendObject(ByteBuffer& out, std::int64_t number, const PdfObject& value, std::string& scratch,
                  const ReferenceShift& shift) {
  scratch.clear();
  if (value.kind != PdfKind::Stream) {
    AppendDecimal(scratch, number);
    scratch.append(" 0 obj\n");
    SerializePdfValue(scratch, value, shift);
    scratch.append("\nendobj\n");
    out.Append(scratch);
    return;
  }
  AppendDecimal(scratch, number);
  scratch.append(" 0 obj\n");
  SerializeStreamHead(scratch, value, shift);
  out.Append(scratch);
  out.Append(value.streamData);
  out.Append("\nendstream\nendobj\n");
}

// The bytes written so far become a chunk of their own.
void SealText(MergedBody& body) {
  if (body.bytes.size() == 0) return;
  body.chunkBytes += body.bytes.size();
  body.heldChunkBytes += body.bytes.size();
  BodyChunk chunk;
  chunk.text = std::move(body.bytes);
  chunk.text.ShrinkToFit();  // thousands of small texts between stream data
  body.chunks.push_back(std::move(chunk));
  body.bytes = ByteBuffer();
}

// A large stream object into the body: its data becomes a chunk of its own,
// so its bytes are never copied. Data that is a slice of a file the source
// was read from is only noted: it is written from that file, and the
// source's bytes need not outlive the source's collection.
void AppendMovingData(MergedBody& body, std::int64_t number, PdfObject& value, std::string& scratch,
                      const ReferenceShift& shift) {
  scratch.clear();
  AppendDecimal(scratch, number);
  scratch.append(" 0 obj\n");
  SerializeStreamHead(scratch, value, shift);
  body.bytes.Append(scratch);
  SealText(body);
  BodyChunk chunk;
  const std::shared_ptr<const SourceBytes>& source = value.streamData.source();
  if (source && source->file) {
    chunk.file = source->file;
    chunk.fileOffset = value.streamData.offset();
    chunk.fileBytes = value.streamData.size();
    value.streamData.clear();
  } else {
    body.heldChunkBytes += value.streamData.size();
    chunk.data = std::move(value.streamData);
  }
  body.chunkBytes += chunk.size();
  body.chunks.push_back(std::move(chunk));
  body.bytes.Append("\nendstream\nendobj\n");
}


// Writes `chunks` and then `after` into `file`: bytes in memory in gathered
// pieces of up to kWritePieceBytes from where they lie, stream data still in
// a source's file straight from there. A source that cannot be read as it
// was when collected (replaced, changed, gone) is named in a diagnostic.
bool WriteChunks(platform::PiecewiseFile& file, const std::vector<BodyChunk>& chunks,
                 std::initializer_list<std::string_view> after) {
  std::vector<std::string_view> batch;
  std::size_t batched = 0;
  auto flush = [&]() {
    const bool written = batch.empty() || file.Write(batch);
    batch.clear();
    batched = 0;
    return written;
  };
  auto add = [&](std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kWritePieceBytes) {
      const std::string_view piece = bytes.substr(at, kWritePieceBytes);
      batch.push_back(piece);
      batched += piece.size();
      if (batched >= kWritePieceBytes && !flush()) return false;
    }
    return true;
  };
  for (const BodyChunk& chunk : chunks) {
    if (!chunk.InFile()) {
      if (!add(chunk.view())) return false;
      continue;
    }
    if (!flush()) return false;
    const auto copied =
        file.CopyFromFile(chunk.file->path, chunk.file->stamp, chunk.fileOffset, chunk.fileBytes);
    if (copied == platform::PiecewiseFile::CopyStatus::SourceUnreadable) LogSourceChanged(chunk.file->path);
    if (copied != platform::PiecewiseFile::CopyStatus::Copied) return false;
  }
  for (std::string_view bytes : after) {
    if (!add(bytes)) return false;
  }
  return flush();
}

// Before the output is created: every file whose data is still to be
// written from it must be as it was when read, or nothing is written (an
// existing output is left as it is). A source that is the output itself
// (a file merged into itself) is read in first, since creating the output
// empties it.
bool CheckFileSources(MergedBody& body, const std::u16string& outputPath) {
  platform::FileStamp output;
  const bool outputExists = platform::StampOfFile(outputPath, output);
  std::shared_ptr<const SourceFile> checked;  // the file of the chunks just before, found as read
  std::shared_ptr<SourceBytes> readIn;        // its bytes, when it is the output
  for (BodyChunk& chunk : body.chunks) {
    if (!chunk.InFile()) continue;
    if (chunk.file != checked) {
      checked = chunk.file;
      readIn.reset();
      platform::FileStamp now;
      bool asRead = platform::StampOfFile(checked->path, now) && now == checked->stamp;
      if (asRead && outputExists && now.volume == output.volume && now.file == output.file) {
        readIn = std::make_shared<SourceBytes>();
        asRead = platform::ReadWholeFile(checked->path, readIn->owned, &now) == platform::ReadStatus::Ok &&
                 now == checked->stamp;
      }
      if (!asRead) {
        LogSourceChanged(checked->path);
        return false;
      }
    }
    if (readIn) {
      chunk.data = StreamBytes(readIn, chunk.fileOffset, chunk.fileBytes);
      chunk.file.reset();
    }
  }
  return true;
}

void AppendZeroPadded10(std::string& out, std::uint64_t value) {
  std::string digits;
  AppendDecimal(digits, static_cast<std::int64_t>(value));
  if (digits.size() < 10) out.append(10 - digits.size(), '0');
  out.append(digits);
}

// What the sources had besides their pages comes after the outline, each
// part only when some source had it; the document's own parts last.
PdfObject Catalog(const PdfMerger& state, bool outlines, std::int64_t outlineRoot, std::int64_t metadata,
                  std::int64_t structureRoot) {
  PdfObject catalog = MakeDictionary();
  DictSet(catalog, "Type", MakeName("Catalog"));
  DictSet(catalog, "Pages", MakeReference(kPageTreeRootObject));
  if (outlines) {
    DictSet(catalog, "Outlines", MakeReference(static_cast<std::int32_t>(outlineRoot)));
    DictSet(catalog, "PageMode", MakeName("UseOutlines"));
  }
  PdfObject layers = state.optionalContent.Build();
  if (layers.kind != PdfKind::Null) DictSet(catalog, "OCProperties", layers);
  PdfObject form = state.form.Build();
  if (form.kind != PdfKind::Null) DictSet(catalog, "AcroForm", form);
  PdfObject labels = MergedPageLabels(state.merged, static_cast<std::int32_t>(state.pageRefs.size()));
  if (labels.kind != PdfKind::Null) DictSet(catalog, "PageLabels", labels);
  PdfObject names = MergedNames(state.merged);
  if (names.kind != PdfKind::Null) DictSet(catalog, "Names", names);
  if (state.merged.lang.kind != PdfKind::Null) DictSet(catalog, "Lang", state.merged.lang);
  if (!state.merged.associatedFiles.empty()) {
    PdfObject files = MakeArray();
    files.items = state.merged.associatedFiles;
    DictSet(catalog, "AF", files);
  }
  PdfObject yes;
  yes.kind = PdfKind::Boolean;
  yes.boolValue = true;
  if (structureRoot != 0) {
    DictSet(catalog, "StructTreeRoot", MakeReference(static_cast<std::int32_t>(structureRoot)));
    PdfObject marked = MakeDictionary();
    DictSet(marked, "Marked", yes);
    DictSet(catalog, "MarkInfo", marked);
  }
  PdfObject preferences = MakeDictionary();
  DictSet(preferences, "DisplayDocTitle", yes);
  DictSet(catalog, "ViewerPreferences", preferences);
  DictSet(catalog, "Metadata", MakeReference(static_cast<std::int32_t>(metadata)));
  return catalog;
}

PdfObject PageTree(const std::vector<PdfObject>& pageRefs) {
  PdfObject pages = MakeDictionary();
  DictSet(pages, "Type", MakeName("Pages"));
  PdfObject kids = MakeArray();
  kids.items.reserve(pageRefs.size());
  for (const PdfObject& ref : pageRefs) kids.items.push_back(MakeReference(ref.refNum));
  DictSet(pages, "Kids", kids);
  DictSet(pages, "Count", MakeNumber(static_cast<double>(pageRefs.size())));
  return pages;
}

}  // namespace

void FlushFinishedObjects(PdfMerger& state) {
  MergedBody& body = state.body;
  const std::vector<std::int32_t>* writtenAs = state.writtenAs.empty() ? nullptr : &state.writtenAs;
  const ReferenceShift shift{kFirstImportedObject, state.numberShift, nullptr, writtenAs};
  std::string scratch;
  for (std::size_t i = body.offsets.size(); i < state.objects.size(); ++i) {
    const std::int64_t number = static_cast<std::int64_t>(i) + kFirstImportedObject + state.numberShift;
    if (writtenAs && i < writtenAs->size() && (*writtenAs)[i] != number) {
      body.offsets.push_back(kSharedObjectOffset);
      PdfObject released = std::move(state.objects[i]);
      state.objects[i] = PdfObject();
      continue;
    }
    body.offsets.push_back(body.chunkBytes + body.bytes.size());
    auto early = state.earlyTexts.find(i);
    if (early != state.earlyTexts.end()) {
      // The same bytes AppendObject would write for the value it was.
      scratch.clear();
      AppendDecimal(scratch, number);
      scratch.append(" 0 obj\n");
      body.bytes.Append(scratch);
      if (state.numberShift == 0) {
        body.bytes.Append(early->second.text);
      } else {
        scratch.clear();
        AppendRenumberedText(scratch, early->second.text, early->second.referenceSpots, state.numberShift);
        body.bytes.Append(scratch);
      }
      body.bytes.Append("\nendobj\n");
      state.earlyTexts.erase(early);
      continue;
    }
    PdfObject& value = state.objects[i];
    if (value.kind == PdfKind::Stream && value.streamData.size() >= kMovedStreamBytes) {
      AppendMovingData(body, number, value, scratch, shift);
    } else {
      AppendObject(body.bytes, number, value, scratch, shift);
    }
    // Moved out and destroyed: assigning an empty value would let a string keep
    // its old buffer.
    PdfObject released = std::move(state.objects[i]);
    state.objects[i] = PdfObject();
  }
}

void AppendSourceBlock(PdfMerger& state, PdfMerger& source) {
  MergedBody& body = state.body;
  MergedBody& block = source.body;
  SealText(body);
  SealText(block);
  for (std::uint64_t offset : block.offsets) {
    body.offsets.push_back(offset == kSharedObjectOffset ? offset : body.chunkBytes + offset);
  }
  body.takenObjects += static_cast<std::int64_t>(source.objects.size());
  body.chunkBytes += block.chunkBytes;
  body.heldChunkBytes += block.heldChunkBytes;
  for (BodyChunk& chunk : block.chunks) body.chunks.push_back(std::move(chunk));
  block = MergedBody();
}

namespace {

// The parts of the merged file around its body: the header, catalog and page
// tree in front, the outline, table and trailer behind. Offsets in the table
// take the body as starting right after `head`.
struct MergedFrame {
  std::string head;
  std::string tail;
};

MergedFrame ComposeFrame(PdfMerger& state) {
  FlushFinishedObjects(state);
  const MergedBody& body = state.body;
  const std::int64_t objectCount = static_cast<std::int64_t>(state.objects.size()) + body.takenObjects;
  const std::int64_t bookmarkCount = static_cast<std::int64_t>(state.bookmarks.size());
  const std::int64_t outlineRoot = objectCount + 3;
  // The outline, then the metadata stream.
  const std::int64_t metadata = bookmarkCount > 0 ? outlineRoot + OutlineObjectCount(state.bookmarks) : outlineRoot;
  // The structure tree, when some source was tagged.
  const std::int64_t structureCount = StructureObjectCount(state.structure);
  const std::int64_t structureRoot = structureCount > 0 ? metadata + 1 : 0;
  const std::int64_t total = metadata + structureCount;
  // The document information, numbered last but written right behind the
  // header, where the program's mark is read back from.
  const std::int64_t info = total + 1;
  const DocumentInfo documentInfo = NewDocumentInfo(state.merged.title, state.markNames);

  // Objects written as others leave free numbers, listed by a stream.
  const bool shared = std::find(body.offsets.begin(), body.offsets.end(), kSharedObjectOffset) != body.offsets.end();
  MergedFrame frame;
  std::string& head = frame.head;
  head = shared ? "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  const std::uint64_t infoOffset = head.size();
  head += ToolMarkObject(info, documentInfo);
  const std::uint64_t catalogOffset = head.size();
  AppendObject(head, 1, Catalog(state, bookmarkCount > 0, outlineRoot, metadata, structureRoot));
  const std::uint64_t pagesOffset = head.size();
  AppendObject(head, 2, PageTree(state.pageRefs));

  std::vector<std::uint64_t> offsets;
  offsets.reserve(static_cast<std::size_t>(info));
  offsets.push_back(catalogOffset);
  offsets.push_back(pagesOffset);
  for (std::uint64_t offset : body.offsets) {
    offsets.push_back(offset == kSharedObjectOffset ? offset : head.size() + offset);
  }

  std::string& tail = frame.tail;
  const std::uint64_t tailBase = head.size() + body.chunkBytes + body.bytes.size();
  if (bookmarkCount > 0) AppendOutline(tail, tailBase, offsets, state.bookmarks, outlineRoot);
  offsets.push_back(tailBase + tail.size());
  AppendObject(tail, metadata, MetadataStream(documentInfo));
  AppendStructure(tail, tailBase, offsets, state.structure, structureRoot);
  offsets.push_back(infoOffset);

  const std::uint64_t xrefOffset = tailBase + tail.size();
  if (shared) {
    AppendCrossReferenceStream(tail, info + 1, offsets, info, xrefOffset);
    return frame;
  }
  tail.append("xref\n0 ");
  AppendDecimal(tail, info + 1);
  tail.append("\n0000000000 65535 f \n");
  for (std::uint64_t offset : offsets) {
    AppendZeroPadded10(tail, offset);
    tail.append(" 00000 n \n");
  }
  tail.append("trailer\n<< /Size ");
  AppendDecimal(tail, info + 1);
  tail.append(" /Root 1 0 R /Info ");
  AppendDecimal(tail, info);
  tail.append(" 0 R >>\nstartxref\n");
  AppendDecimal(tail, static_cast<std::int64_t>(xrefOffset));
  tail.append("\n%%EOF\n");
  return frame;
}

}  // namespace

bool SpillBodyChunks(PdfMerger& state, platform::PiecewiseFile& spill, const std::u16string& spillPath,
                     std::uint64_t inMemory) {
  MergedBody& body = state.body;
  if (body.heldChunkBytes <= inMemory) return true;
  if (body.spilledBytes == 0 && !spill.CreateNew(spillPath)) return false;
  if (!WriteChunks(spill, body.chunks, {})) return false;
  body.spilledBytes = body.chunkBytes;
  body.heldChunkBytes = 0;
  body.chunks.clear();
  return true;
}

bool WriteMergedPdf(PdfMerger& state, const std::u16string& outputPath, std::uint64_t maxFileBytes,
                    platform::PiecewiseFile* spill) {
  if (state.pageRefs.empty()) return false;
  const MergedFrame frame = ComposeFrame(state);
  MergedBody& body = state.body;
  const std::string_view rest = body.bytes.view();
  const std::uint64_t fileBytes = frame.head.size() + body.chunkBytes + rest.size() + frame.tail.size();
  // Checked before the file is created: an oversized merge leaves nothing.
  if (fileBytes > maxFileBytes) {
    LogDiagnostic(u"[PdfMerger] 合并结果超过 4 GiB，未写出: %s\n", outputPath);
    return false;
  }
  if (!CheckFileSources(state.body, outputPath)) return false;
  platform::PiecewiseFile file;
  if (!file.Create(outputPath) || !file.Write(frame.head)) return false;  // the file goes with `file`
  if (body.spilledBytes > 0 && (!spill || !spill->CopyInto(file))) return false;
  return WriteChunks(file, body.chunks, {rest, frame.tail}) && file.Commit();
}
