/*
 * Builds an incremental update that adds an /Info object to an existing PDF and appends it to the
 * file. ComposeMarkUpdate checks that the file opened without recovery, copies its /Info, and
 * writes the new object, a cross-reference section, a trailer and the closing startxref. The order
 * matters because the section holds byte offsets that are measured while the update grows.
 * AppendToolMark adds the reading and writing of the file around it.
 */
#include "pdf/merge/appended_mark.h"

#include <cstdint>

#include "pdf/merge/document_info.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "platform/fs.h"

namespace {

// The offset the last startxref names, and whether a table (not a stream)
// is there; false when there is no such number.
bool LastSection(std::string_view file, std::uint64_t& offset, bool& table) {
  // Searches from the end because each incremental update adds its own startxref, and the last one
  // is in force.
  const std::size_t at = file.rfind("startxref");
  if (at == std::string_view::npos) return false;
  std::size_t pos = at + 9;
  while (pos < file.size() && (file[pos] == ' ' || file[pos] == '\r' || file[pos] == '\n')) ++pos;
  offset = 0;
  const std::size_t digits = pos;
  // At most 12 digits are read, which keeps the sum far below the range of 64 bits. The check
  // after the loop then refuses an offset outside the file, which also keeps substr from throwing.
  while (pos < file.size() && file[pos] >= '0' && file[pos] <= '9' && pos - digits < 12)
    offset = offset * 10 + static_cast<std::uint64_t>(file[pos++] - '0');
  if (pos == digits || offset >= file.size()) return false;
  table = file.substr(static_cast<std::size_t>(offset), 4) == "xref";
  return true;
}

void AppendOffset(std::string& out, std::uint64_t value, int bytes) {
  // The highest byte goes first, as cross-reference streams store numbers: 0x00012345 in four
  // bytes is 00 01 23 45.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

bool ComposeMarkUpdate(std::string_view file, const std::vector<std::u16string>& inputNames, std::string& update) {
  update.clear();
  if (file.substr(0, 5) != "%PDF-" || file.size() >= 0xFFFFFFFFull) return false;
  PdfDocument doc;
  if (!doc.OpenFromBytes(std::string(file)) || doc.TableRecovery() != PdfDocument::Recovery::None) return false;
  const PdfObject& trailer = doc.Trailer();
  const PdfDictEntry* size = DictFind(trailer, "Size");
  const PdfDictEntry* root = DictFind(trailer, "Root");
  if (DictFind(trailer, "Encrypt") || !size || size->value.kind != PdfKind::Number || size->value.number < 1 ||
      size->value.number > 8388607 || !root || root->value.kind != PdfKind::Reference)
    return false;
  std::uint64_t last = 0;
  bool table = false;
  if (!LastSection(file, last, table)) return false;

  // The file's own /Info entries stay beside the mark; its /Producer is ours.
  PdfObject marked;
  marked.kind = PdfKind::Dictionary;
  if (const PdfDictEntry* info = DictFind(trailer, "Info")) {
    const PdfObject dictionary =
        info->value.kind == PdfKind::Reference ? doc.GetObject(info->value.refNum) : info->value;
    if (dictionary.kind == PdfKind::Dictionary) marked = dictionary;
  }
  SetToolMark(marked, ToolProducer(), inputNames);
  // /Size is one more than the highest object number, so it is the first free number. With /Size
  // 50 the new /Info is object 50, and a cross-reference stream takes 51.
  const auto number = static_cast<std::int64_t>(size->value.number);
  // The newest trailer is the one a reader starts from, so /Root and /ID are repeated in it, and
  // /Info now names the new object.
  std::string trailerEntries = " /Root ";
  SerializePdfValue(trailerEntries, root->value);
  trailerEntries += " /Info ";
  AppendDecimal(trailerEntries, number);
  trailerEntries += " 0 R";
  if (const PdfDictEntry* id = DictFind(trailer, "ID")) {
    trailerEntries += " /ID ";
    SerializePdfValue(trailerEntries, id->value);
  }
  trailerEntries += " /Prev ";
  AppendDecimal(trailerEntries, static_cast<std::int64_t>(last));

  // The new object must start on a line of its own. A newline added here is counted in markAt,
  // because the offset is taken from the size of the file plus the update so far.
  if (!file.ends_with('\n') && !file.ends_with('\r')) update.push_back('\n');
  const std::uint64_t markAt = file.size() + update.size();
  AppendIndirectObject(update, number, marked);
  const std::uint64_t sectionAt = file.size() + update.size();
  if (table) {
    update += "xref\n";
    AppendDecimal(update, number);
    update += " 1\n";
    const std::string offset = std::to_string(markAt);
    // A table entry has a fixed width of 20 bytes, its offset padded to ten digits: 12345 becomes
    // 0000012345. The space before the line end belongs to that width.
    update.append(10 - offset.size(), '0');
    update += offset;
    update += " 00000 n \ntrailer\n<< /Size ";
    AppendDecimal(update, number + 1);
    update += trailerEntries;
    update += " >>\n";
  } else {
    // A file whose last section is a stream gets a stream: the mark and the
    // stream itself, offsets in four bytes.
    std::string entries;
    // Each entry is six bytes, matching /W [1 4 1]: type 1 (in use), the offset, generation 0.
    // Their order must follow /Index: the mark first, then the stream.
    for (std::uint64_t at : {markAt, sectionAt}) {
      entries.push_back(1);
      AppendOffset(entries, at, 4);
      entries.push_back(0);
    }
    AppendDecimal(update, number + 1);
    update += " 0 obj\n<< /Type /XRef /Size ";
    AppendDecimal(update, number + 2);
    update += " /Index [";
    AppendDecimal(update, number);
    update += " 2] /W [1 4 1]";
    update += trailerEntries;
    update += " /Length ";
    AppendDecimal(update, static_cast<std::int64_t>(entries.size()));
    update += " >>\nstream\n";
    update += entries;
    update += "\nendstream\nendobj\n";
  }
  update += "startxref\n";
  AppendDecimal(update, static_cast<std::int64_t>(sectionAt));
  update += "\n%%EOF\n";
  return true;
}

bool AppendToolMark(const std::u16string& path, const std::vector<std::u16string>& inputNames) {
  std::string file;
  if (platform::ReadWholeFile(path, file) != platform::ReadStatus::Ok) return false;
  std::string update;
  // The whole update is composed before anything is written, so a refusal here leaves the file on
  // disk untouched.
  if (!ComposeMarkUpdate(file, inputNames, update)) return false;
  file += update;
  return platform::WriteWholeFile(path, file);
}
