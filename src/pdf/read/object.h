// The one value type of the PDF engine: a fat record with deep-copy semantics.
// No sharing, no parent links; indirect references stay numbers and are
// resolved on demand through the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/read/source_bytes.h"

// The numbers are printed in diagnostic lines, so they are fixed
// (static_cast<int>(kind) gives them).
enum class PdfKind : std::uint32_t {
  Null = 0,
  Boolean = 1,
  Number = 2,
  Name = 3,
  String = 4,
  Array = 5,
  Dictionary = 6,
  Reference = 7,
  Stream = 8,
};

struct PdfDictEntry;

struct PdfObject {
  PdfKind kind = PdfKind::Null;
  bool boolValue = false;
  double number = 0;
  std::string text;                   // Name without slash, or decoded String bytes
  std::vector<PdfObject> items;       // Array
  std::vector<PdfDictEntry> entries;  // Dictionary, or a Stream's dictionary
  std::int32_t refNum = 0;
  std::int32_t refGen = 0;
  StreamBytes streamData;             // Stream bytes exactly as stored

  PdfObject() = default;
  PdfObject(const PdfObject&) = default;
  PdfObject& operator=(const PdfObject&) = default;
  // A move leaves the source's strings and sequences empty.
  PdfObject(PdfObject&& other) noexcept;
  PdfObject& operator=(PdfObject&& other) noexcept;
  ~PdfObject() = default;

};

struct PdfDictEntry {
  std::string key;  // raw name bytes without the slash; #xx is not decoded
  PdfObject value;
};

PdfObject MakeNumber(double value);
PdfObject MakeName(const char* text);
PdfObject MakeName(std::string_view text);
PdfObject MakeReference(std::int32_t objectNumber);  // generation 0
PdfObject MakeArray();                               // empty
PdfObject MakeDictionary();                          // empty

// The first entry whose key equals `key` byte for byte, or nullptr.
const PdfDictEntry* DictFind(const PdfObject& dictionary, std::string_view key);
PdfDictEntry* DictFind(PdfObject& dictionary, std::string_view key);

// Replaces the value of the first entry with `key` (keeping its position), or
// appends a new entry at the end. The dictionary's kind is not looked at.
void DictSet(PdfObject& dictionary, std::string_view key, const PdfObject& value);

// Truncation toward zero, saturating at the limits (NaN gives 0): the engine's
// rule for taking an integer from a PDF number.
std::int32_t TruncateTo32(double value);
std::int64_t TruncateTo64(double value);
