// The single entry of the merger: many PDF files in, one PDF with a bookmark
// per contributing source out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/log/failure_codes.h"
#include "pdf/merge/sheet_writer.h"
#include "pdf/read/limits.h"

// MergeStatus (pdf/log/failure_codes.h): Ok; NothingToDo when there is no
// source or no output path; NoPages when no source gave a page (a source
// that cannot be opened, or yields no page, is skipped with a diagnostic
// line, never fatal); WriteFailed when the merged file would be larger than
// MergeSettings::maxFileBytes or cannot be written.
struct MergeResult {
  MergeStatus status = MergeStatus::Ok;
  std::int32_t pageCount = 0;
  std::int32_t bookmarkCount = 0;
  std::vector<std::u16string> mergedSources;  // paths that contributed pages, in input order
  std::vector<std::u16string> diagnostics;    // the diagnostic lines of this merge
  // Sources that gave no page, with why, and sources whose pages came by the
  // recovery road (a damaged file repaired), as indices into the sources, in order.
  std::vector<SkippedSource> skippedSources;
  std::vector<std::size_t> recoveredSources;
  // Sources whose signatures could not stay valid: their seals drawn into
  // the pages, the signed files attached.
  std::vector<std::size_t> signedSources;
};

// One input of a merge: a file on disk, or a PDF the batch already holds in
// memory (a converted image). `path` names it in bookmarks, diagnostics and
// mergedSources either way; with `bytes` set the file is not read.
struct MergeSource {
  MergeSource(const std::u16string& sourcePath, std::shared_ptr<const std::string> sourceBytes = nullptr,
              const std::u16string& madeFrom = {})
      : path(sourcePath), bytes(std::move(sourceBytes)), inputPath(madeFrom) {}
  std::u16string path;
  std::shared_ptr<const std::string> bytes;
  // The input the PDF was made from (a converted image's own file), named in
  // the merged file's mark (tool_mark.h); empty: `path` is the input.
  std::u16string inputPath;
};

// `titles` runs parallel to `pdfPaths` and may be shorter; a source without a
// non-empty title is bookmarked under PathStem of its path. Fills `result`
// and returns its status.
MergeStatus MergePdfFiles(const std::vector<std::u16string>& pdfPaths,
                          const std::vector<std::u16string>& titles, const std::u16string& outputPath,
                          MergeResult& result);

// MergePdfFiles over sources of which some may already be in memory; the
// same result and the same bytes as writing those out and merging the files.
MergeStatus MergePdfSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                            const std::u16string& outputPath, MergeResult& result);

// How a merge runs; the defaults are those of MergePdfSources.
struct MergeSettings {
  std::size_t workers = 0;                           // sources collected at once; 0: the pool's size
  std::uint64_t maxFileBytes = kMaxMergedFileBytes;  // a larger merged file is refused
  // Sources started but not yet taken over hold at most this many bytes
  // between them (or one source does, whatever its size); the read buffers
  // kept for reuse too, beside the one last used.
  std::uint64_t heldSourceBytes = std::uint64_t{32} << 20;
  // Written body bytes held in memory beyond this (the objects' text, the
  // data of sources already in memory; stream data still in a source's file
  // costs nothing) go to a scratch file beside the output ("<output>.part",
  // removed at the end) until the file is written.
  std::uint64_t bodyInMemoryBytes = std::uint64_t{32} << 20;
  // An image, profile, font or other graph of objects that several sources
  // (or one) carry identically is written once (shared_objects.h). Off:
  // every source's objects are written as they are.
  bool shareIdenticalObjects = true;
  // Called once every source is taken over, before the file is written.
  std::function<void()> sourcesTaken;
  // Called for a source that needs a password to open (Open's NeedsPassword),
  // from the worker collecting it, so possibly for several sources at once;
  // `tryPassword` tells whether one password opens that source (and then
  // opens it). Returns None once a password opened it, else the failure its
  // skip is logged with (NeedsPassword, WrongPassword). Null: such sources
  // are skipped with NeedsPassword.
  using TryPassword = std::function<bool(std::u16string_view password)>;
  std::function<OpenFailure(const std::u16string& path, const TryPassword& tryPassword)> unlock;
  // Called with a source's path once it is open, before its pages are read
  // (on the worker that reads it).
  std::function<void(const std::u16string&)> sourceOpened;
  // Several pages to a sheet, laid out once the merged file is written.
  SheetOptions sheets;
};

// MergePdfSources run as `settings` say. Every worker count gives the same
// result and the same bytes.
MergeStatus MergePdfSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                            const std::u16string& outputPath, const MergeSettings& settings,
                            MergeResult& result);
