// PdfMerger, the merge state: everything one merge accumulates before the
// merged file is written, with the types its steps share. It lives for one
// call of MergePdfFiles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/log/failure_codes.h"
#include "pdf/merge/byte_buffer.h"
#include "pdf/merge/form_fields.h"
#include "pdf/merge/link_targets.h"
#include "pdf/merge/optional_content.h"
#include "pdf/merge/structure_tree.h"
#include "pdf/read/object.h"

// One item of a source's own outline, in the order of a depth-first walk,
// kept as the text it is written with (a long outline costs little memory).
struct OutlineItem {
  std::string title;    // the bytes of the source's /Title string, as found
  // "/Dest [...] /A ... /C [...] /F n " as the merged file writes them: an
  // explicit destination on a merged page, an action other than a plain
  // GoTo, colour and style; the numbers of the references in it, those of
  // the source's block, start at referenceSpots.
  std::string entries;
  std::vector<std::size_t> referenceSpots;
  std::int32_t depth = 0;  // 0: directly under the source's own item
  bool open = false;
};

// One outline item of the merged file: a contributing source and the new
// number of its first page, with the source's own outline below it.
struct Bookmark {
  std::u16string title;
  std::int32_t pageObjectNumber = 0;
  std::vector<OutlineItem> outline;
  std::int32_t outlineShift = 0;  // raises the references of `outline` to the merge's numbers
};

// The catalog parts of one source that the merged catalog gathers.
struct SourceCatalogParts {
  std::vector<OutlineItem> outline;
  // /PageLabels: (page index in the source, label dictionary, direct) in
  // index order.
  std::vector<std::pair<std::int32_t, PdfObject>> pageLabels;
  // /Names /EmbeddedFiles: (name bytes, the file's dictionary, imported) in the
  // order of the source's tree.
  std::vector<std::pair<std::string, PdfObject>> attachments;
  PdfObject lang;  // /Lang, a string, or Null
  std::vector<PdfObject> associatedFiles;  // file dictionaries for the catalog's /AF, imported
};

// What the merged catalog gathers from the sources taken over.
struct MergedCatalogParts {
  // Per labelled source, in page order: where its pages are in the merged
  // file and its labels.
  struct LabelRun {
    std::int32_t firstPage = 0;
    std::int32_t pageCount = 0;
    std::vector<std::pair<std::int32_t, PdfObject>> labels;
  };
  std::vector<LabelRun> labelRuns;
  std::map<std::string, PdfObject> attachments;  // by name, clashes renamed
  PdfObject lang;                                // of the first source with one
  std::vector<PdfObject> associatedFiles;        // the catalog's /AF, in source order
  std::u16string title;                          // of the merged document
};

// Numbers 1 and 2 are the catalog and the page tree root of the merged file;
// objects[i] becomes object number i + kFirstImportedObject.
inline constexpr std::int32_t kFirstImportedObject = 3;
inline constexpr std::int32_t kPageTreeRootObject = 2;

// The body offset of an object that stands for an identical one written
// earlier (shared_objects.h): nothing is written, its number is a free entry.
inline constexpr std::uint64_t kSharedObjectOffset = ~std::uint64_t{0};

// Imported objects already turned into the bytes of the merged file
// (FlushFinishedObjects): "k 0 obj\n...\nendobj\n" for objects 3, 4, ... in
// order, what the file holds between its page tree and its outline.
//
// The body is a list of chunks followed by `bytes`: the objects' text, and
// the data of each large stream as it came, never copied: still in its
// source's file when the source was read from one (written from there at
// the end), or the stream's bytes. `offsets` count from the start of the
// body.
struct BodyChunk {
  ByteBuffer text;
  StreamBytes data;                        // a stream's data, when `text` is empty and `file` null
  std::shared_ptr<const SourceFile> file;  // the data is bytes [fileOffset, +fileBytes) of this file
  std::uint64_t fileOffset = 0;
  std::uint64_t fileBytes = 0;

  bool InFile() const { return file != nullptr; }
  std::uint64_t size() const { return file ? fileBytes : text.size() != 0 ? text.size() : data.size(); }
  // The bytes of a chunk in memory.
  std::string_view view() const { return text.size() != 0 ? text.view() : data.view(); }
};

struct MergedBody {
  ByteBuffer bytes;                    // the body's last bytes, behind `chunks`
  std::vector<std::uint64_t> offsets;  // where each written object starts in the body
  std::vector<BodyChunk> chunks;       // body bytes in front of `bytes`, in file order
  std::uint64_t chunkBytes = 0;        // their total size, with those spilled
  std::uint64_t heldChunkBytes = 0;    // the bytes of those chunks held in memory
  std::uint64_t spilledBytes = 0;      // the first this many are in a scratch file, no longer in `chunks`
  std::int64_t takenObjects = 0;       // objects numbered and written by the sources taken over
};

// A large finished object kept as its text, with where its references'
// numbers start in it (renumbered when its source's block is placed).
struct EarlyText {
  std::string text;
  std::vector<std::size_t> referenceSpots;
};

class SharedForm;

struct PdfMerger {
  std::vector<PdfObject> objects;            // imported objects, in numbering order
  std::vector<PdfObject> pageRefs;           // a Reference per collected page, in page order
  std::vector<Bookmark> bookmarks;           // one per contributing source
  SourceCatalogParts catalogParts;           // of the source collected
  MergedCatalogParts merged;                 // of every source taken over
  std::vector<std::u16string> mergedSources; // paths that contributed pages, input order
  std::vector<std::u16string> markNames;     // of those, the inputs' file names for the mark (tool_mark.h)
  // Over all sources (indices into the merge's list): those that gave no
  // page and why, those whose pages came by the recovery road.
  std::vector<SkippedSource> skippedSources;
  std::vector<std::size_t> recoveredSources;
  std::vector<std::size_t> signedSources;  // whose signatures were taken off (signed_signatures.h)
  // A source's pages were found only by the recovery road (a rebuilt or
  // patched table, a scan for page objects).
  bool recovered = false;
  std::int64_t repeatedPageTreeNodes = 0;    // page-tree nodes met again and skipped, all sources
  bool oversized = false;                    // the merged file would exceed kMaxMergedFileBytes
  // Every source file read, in input order, and whether one read wrong
  // (shortened under its mapping): the merge is written only from files
  // still as they were read.
  std::vector<std::shared_ptr<const SourceFile>> readFiles;
  std::u16string damagedSource;
  // objects[0, body.offsets.size()) have been written into `body` and are
  // left as Null shells (their numbers stay taken).
  MergedBody body;
  LinkTargets links;                // of the source being walked
  OptionalContent optionalContent;  // the sources' layers, for the merged catalog
  MergedForm form;                  // the sources' form fields, for the merged catalog
  StructureTree structure;          // of the source collected, then of every source taken over
  // For the source being collected (the driver reports and clears them):
  // source numbers that imported as Null, and pages whose /Contents did.
  std::vector<std::int32_t> unresolvedImports;
  std::int32_t pagesWithoutContent = 0;
  // Large objects finished before the ones in front of them: their text
  // (SerializePdfValue) by index into `objects`, which holds a Null shell
  // for them, until FlushFinishedObjects reaches them (EarlyText, import).
  std::map<std::size_t, EarlyText> earlyTexts;
  // A source collected on its own numbers its objects from
  // kFirstImportedObject; they are written this much higher.
  std::int32_t numberShift = 0;
  // The form of the whole merge when this state collects one source of
  // several (its own `form` then holds what ImportForm needs of it); null
  // when `form` is the merge's form.
  SharedForm* sharedForm = nullptr;
  std::size_t sourceIndex = 0;  // of the source collected, with sharedForm
  // Source numbers of the widgets of signed signature fields taken off the
  // pages of the source collected (signed_signatures.h).
  std::set<std::int32_t> signatureWidgets;
  // Set when identical objects are shared (shared_objects.h): per object,
  // the final number its references are written with; one whose entry is
  // not its own number is not written. Empty: every object is its own.
  std::vector<std::int32_t> writtenAs;
  // Numbers of this source's objects that the merge's form refers to
  // (unshifted), which therefore always keep their own object.
  std::vector<std::int32_t> heldByForm;
};

// Source object number -> new object number, for one walk of one source.
using RenumberMap = std::map<std::int32_t, std::int32_t>;

// Inheritable page attributes met on the way down the page tree, ordered by
// key bytes (so CropBox, MediaBox, Resources, Rotate).
using InheritedAttributes = std::map<std::string, PdfObject>;
