// The document information of a file this program writes: the /Info
// dictionary and an XMP metadata stream saying the same. Both are made here
// from one DocumentInfo, so a field added to it is written in both places
// that name it. The /Info dictionary also carries the program's mark
// (tool_mark.h): its /Producer and /TolvexSources, the inputs' file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/read/object.h"

// A moment as written into a file: local time with its offset from UTC, or
// UTC itself ("Z") when it comes from SOURCE_DATE_EPOCH.
struct DocumentDate {
  std::int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int32_t offsetMinutes = 0;  // east of UTC
  bool utc = true;
};

// SOURCE_DATE_EPOCH (seconds since 1970, UTC) when it is set to a number,
// so that the same inputs give the same bytes; otherwise now, local time.
DocumentDate DocumentDateNow();

// The date at `seconds` since 1970, in UTC.
DocumentDate DocumentDateUtc(std::int64_t seconds);

struct DocumentInfo {
  std::u16string title;
  std::u16string producer;
  DocumentDate created;
  DocumentDate modified;
  std::vector<std::u16string> sources;  // file names (no folders) of the inputs
};

// The key of the inputs' names in /Info, private to this program.
inline constexpr char kToolSourcesKey[] = "TolvexSources";

// "Tolvex PDF工具 <version>".
std::u16string ToolProducer();

// A document written now by this program under `title` from the inputs
// named `sources`.
DocumentInfo NewDocumentInfo(std::u16string title, std::vector<std::u16string> sources = {});

// Sets the program's mark in `dictionary`: /Producer `producer` and
// /TolvexSources, an array of the `sources` as text strings.
void SetToolMark(PdfObject& dictionary, const std::u16string& producer, const std::vector<std::u16string>& sources);

// The /Info dictionary: text strings in UTF-16, dates as "D:YYYYMMDDHHmmSS"
// with "Z" or "+HH'mm'".
PdfObject InfoDictionary(const DocumentInfo& info);

// The /Metadata stream (uncompressed XMP, /Type /Metadata /Subtype /XML).
PdfObject MetadataStream(const DocumentInfo& info);
