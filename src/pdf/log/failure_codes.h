// The engine's failure codes and the one table of their texts. The reader and
// the merger return codes and never words; what a user reads of a failure,
// in a diagnostic line or in the batch's outcome, is the text this table
// gives its code. Callers tell failures apart by their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The reason a user reads for a file another program holds, read or written.
inline constexpr char16_t kTextFileInUse[] = u"文件被其他程序占用";

// Why PdfDocument::Open refused a file.
enum class OpenFailure : std::uint8_t {
  None,         // opened
  CannotOpen,   // the file cannot be opened: missing, a folder, no access
  InUse,        // another program holds the file without sharing reading (Windows)
  InvalidSize,  // empty, or kSourceSizeLimit bytes (4 GiB) or more
  Unreadable,   // opened, but reading it failed
  NotPdf,       // under 8 bytes, or without a header and no catalog found by the scan
  NoStartxref,  // no usable last startxref, and the scan found no object
  BrokenXref,   // the cross-reference data cannot be read, and the scan found no object
  Encrypted,    // encrypted by a handler or method the reader does not have
  NeedsPassword,  // the standard handler, and no password given opens it
  WrongPassword,  // as NeedsPassword, after the user typed passwords that are all wrong
  PublicKey,      // encrypted for certificates
};

// Why one road of a source's page collection ended without a page.
enum class CollectFailure : std::uint8_t {
  NoCatalog,            // no /Root, and the scan found no catalog
  CatalogUnreadable,    // the catalog does not resolve to a dictionary
  CatalogWithoutPages,  // the catalog has no /Pages
  PageTreeUnreadable,   // the walk of the page tree failed at its root
  NoPagesCollected,     // the catalog's road ran and gave no page
  ScanFoundNothing,     // the rebuild of the table found no object
  ScanFoundNoPages,     // the scan for page objects gave no page
};

// Why a merge source gave no page, as the user is told it.
enum class SourceSkip : std::uint8_t {
  NeedsPassword,  // encrypted, and the empty user password does not open it
  WrongPassword,  // encrypted, and none of the passwords the user gave opens it
  PublicKey,      // encrypted for certificates
  NotPdf,         // not a PDF at all
  Damaged,        // a PDF, but neither its table nor the recovery found a page
  InUse,          // another program holds the file (Windows)
  Unreadable,     // cannot be opened or read (missing, no access, empty, too large)
};

// A merge source that gave no page: its place in the merge's list, and why.
struct SkippedSource {
  std::size_t index = 0;
  SourceSkip why = SourceSkip::Unreadable;
  friend bool operator==(const SkippedSource&, const SkippedSource&) = default;
};

// The source's skip for an open that failed.
SourceSkip SkipOfOpenFailure(OpenFailure failure);

// How a merge ended.
enum class MergeStatus : std::int32_t {
  Ok = 0,
  NothingToDo = 1,  // no source, or no output path
  WriteFailed = 3,  // the merged file was not written (or not moved into place)
  NoPages = 4,      // no source gave a page
  SourceChanged = 5,  // a source was cut short, replaced or written while it was merged
};

// The fixed text of a failure; empty for OpenFailure::None.
std::u16string_view FailureText(OpenFailure failure);
std::u16string_view FailureText(CollectFailure failure);
std::u16string_view FailureText(SourceSkip skip);

// The result box's line for a merge that wrote no file: NoPages and
// SourceChanged have their own, every other status (and a value outside the
// enumeration) the same one.
// Empty for Ok.
std::u16string FailureText(MergeStatus status);
