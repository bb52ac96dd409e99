// The merged file: a new catalog (1) and flat page tree (2), the imported
// objects from 3 on in numbering order, an outline root and one item per
// bookmark, a classic cross-reference table and a trailer. The bytes depend
// only on the merge state: the same state always gives the same file.
//
// The body grows in state.body as the objects become final (every object is,
// once the import of its page has returned), so the merge never holds a
// source's objects and their bytes at once. Each source is collected into a
// state of its own and writes its own body, which the merge takes over as it
// stands (AppendSourceBlock): the objects' text, and the data of each large stream
// as it came from the source, uncopied, or only noted when it lies in a file
// the source was read from. The catalog and page tree, which need the final
// page count, are composed when the file is written. WriteMergedPdf writes
// the file in gathered pieces of a few MiB from where the bytes lie (such
// data from its file, in the kernel where it can), without joining them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"

// Writes every imported object not yet written into state.body and leaves it
// Null in state.objects. Only call it between page imports.
void FlushFinishedObjects(PdfMerger& state);

// Moves the objects `source` wrote (all of its objects, flushed with the
// numberShift that places them after those of `state`) behind the body of
// `state`, which then numbers them as its own. `source` keeps its other
// fields.
void AppendSourceBlock(PdfMerger& state, PdfMerger& source);

// Finishes the file and writes it to `outputPath` in pieces, replacing an
// existing file. False when the state has no pages, when the file would
// exceed `maxFileBytes` (nothing is created then; the size is known before
// the first byte is written), when the file cannot be created, or when not
// every byte was written (the file is then removed), a source whose data is
// written from its file among them (named in a diagnostic when it was
// replaced or changed since it was read).
// `spill` holds the first state.body.spilledBytes of the body, when any.
bool WriteMergedPdf(PdfMerger& state, const std::u16string& outputPath,
                    std::uint64_t maxFileBytes = kMaxMergedFileBytes, platform::PiecewiseFile* spill = nullptr);

// The diagnostic line of a source that is no longer as it was read.
void LogSourceChanged(const std::u16string& path);

// Moves the body chunks of `state` into `spill` (a scratch file, created
// at the first call) when they hold more than `inMemory` bytes. False once
// the scratch file cannot be made or written: the chunks then stay.
bool SpillBodyChunks(PdfMerger& state, platform::PiecewiseFile& spill, const std::u16string& spillPath,
                     std::uint64_t inMemory);
