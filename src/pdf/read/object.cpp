#include "pdf/read/object.h"

#include <cmath>
#include <limits>

PdfObject::PdfObject(PdfObject&& other) noexcept
    : kind(other.kind),
      boolValue(other.boolValue),
      number(other.number),
      text(std::move(other.text)),
      items(std::move(other.items)),
      entries(std::move(other.entries)),
      refNum(other.refNum),
      refGen(other.refGen),
      streamData(std::move(other.streamData)) {
  other.text.clear();
  other.items.clear();
  other.entries.clear();
  other.streamData.clear();
}

PdfObject& PdfObject::operator=(PdfObject&& other) noexcept {
  if (this == &other) return *this;
  // Move-constructing into temporaries and swapping frees what this value
  // held: a plain string move-assignment may hand our old buffer to the
  // source, so assigning an empty value would release nothing.
  PdfObject taken(std::move(other));
  kind = taken.kind;
  boolValue = taken.boolValue;
  number = taken.number;
  text.swap(taken.text);
  items.swap(taken.items);
  entries.swap(taken.entries);
  refNum = taken.refNum;
  refGen = taken.refGen;
  streamData.swap(taken.streamData);
  return *this;
}

PdfObject MakeNumber(double value) {
  PdfObject o;
  o.kind = PdfKind::Number;
  o.number = value;
  return o;
}

PdfObject MakeName(std::string_view text) {
  PdfObject o;
  o.kind = PdfKind::Name;
  o.text = std::string(text);
  return o;
}

PdfObject MakeName(const char* text) { return MakeName(std::string_view(text)); }

PdfObject MakeReference(std::int32_t objectNumber) {
  PdfObject o;
  o.kind = PdfKind::Reference;
  o.refNum = objectNumber;
  o.refGen = 0;
  return o;
}

PdfObject MakeArray() {
  PdfObject o;
  o.kind = PdfKind::Array;
  return o;
}

PdfObject MakeDictionary() {
  PdfObject o;
  o.kind = PdfKind::Dictionary;
  return o;
}

const PdfDictEntry* DictFind(const PdfObject& dictionary, std::string_view key) {
  for (const PdfDictEntry& e : dictionary.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

PdfDictEntry* DictFind(PdfObject& dictionary, std::string_view key) {
  for (PdfDictEntry& e : dictionary.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

void DictSet(PdfObject& dictionary, std::string_view key, const PdfObject& value) {
  if (PdfDictEntry* e = DictFind(dictionary, key)) {
    PdfObject copy = value;  // `value` may live inside the entry being replaced
    e->value = std::move(copy);
    return;
  }
  PdfDictEntry entry{std::string(key), value};
  dictionary.entries.push_back(std::move(entry));
}

std::int32_t TruncateTo32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int64_t TruncateTo64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}
