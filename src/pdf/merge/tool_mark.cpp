#include "pdf/merge/tool_mark.h"

#include <cstddef>

#include "pdf/merge/serializer.h"
#include "pdf/read/lexer.h"
#include "pdf/read/parser.h"
#include "platform/fs.h"

namespace {

// The first read holds the mark of any usual batch; a mark that names
// thousands of inputs is read again, once, up to the longest it can be.
constexpr std::size_t kFirstRead = 64 * 1024;
constexpr std::size_t kLongestRead = 8 * 1024 * 1024;
// An appended mark names the one input of an office file, and is followed
// only by its cross-reference section and trailer.
constexpr std::size_t kTailRead = 16 * 1024;

// A text string's bytes as UTF-16BE with its byte-order mark; false for any other form.
bool DecodeText(const std::string& bytes, std::u16string& text) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || static_cast<unsigned char>(bytes[0]) != 0xFE ||
      static_cast<unsigned char>(bytes[1]) != 0xFF)
    return false;
  text.clear();
  for (std::size_t i = 2; i < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                         static_cast<unsigned char>(bytes[i + 1])));
  return true;
}

// Past the line at `pos`: the header's two lines come before the mark.
std::size_t NextLine(std::string_view head, std::size_t pos) {
  const std::size_t end = head.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return head.size();
  std::size_t next = end + 1;
  if (head[end] == '\r' && next < head.size() && head[next] == '\n') ++next;
  return next;
}

}  // namespace

std::string ToolMarkObject(std::int64_t number, const DocumentInfo& info) {
  std::string out;
  AppendIndirectObject(out, number, InfoDictionary(info));
  return out;
}

namespace {

// The mark's object "N G obj << … >> endobj" starting at `pos` of `bytes`.
bool ParseMarkObject(std::string_view bytes, std::size_t pos, std::vector<std::u16string>& inputNames) {
  PdfLexer lexer(bytes);
  lexer.pos = pos;
  double number = 0, generation = 0;
  lexer.SkipWhitespace();
  if (!lexer.ReadNumber(number)) return false;
  lexer.SkipWhitespace();
  if (!lexer.ReadNumber(generation)) return false;
  lexer.SkipWhitespace();
  if (!lexer.LookingAt("obj")) return false;
  lexer.pos += 3;
  lexer.SkipWhitespace();
  PdfObject mark;
  if (!ParseDictionary(lexer, mark)) return false;
  // The parser takes a string cut short by the end of the bytes read: only a
  // dictionary followed by its endobj is whole.
  lexer.SkipWhitespace();
  if (!lexer.LookingAt("endobj")) return false;
  const PdfDictEntry* producer = DictFind(mark, "Producer");
  const PdfDictEntry* sources = DictFind(mark, kToolSourcesKey);
  std::u16string producerText;
  if (!producer || producer->value.kind != PdfKind::String || !DecodeText(producer->value.text, producerText) ||
      !producerText.starts_with(u"Tolvex PDF工具 "))
    return false;
  if (!sources || sources->value.kind != PdfKind::Array) return false;
  std::vector<std::u16string> names;
  for (const PdfObject& item : sources->value.items) {
    std::u16string name;
    if (item.kind != PdfKind::String || !DecodeText(item.text, name)) return false;
    names.push_back(std::move(name));
  }
  inputNames = std::move(names);
  return true;
}

}  // namespace

bool ParseToolMark(std::string_view head, std::vector<std::u16string>& inputNames) {
  inputNames.clear();
  if (head.substr(0, 5) != "%PDF-") return false;
  return ParseMarkObject(head, NextLine(head, NextLine(head, 0)), inputNames);
}

bool ParseAppendedToolMark(std::string_view tail, std::vector<std::u16string>& inputNames) {
  inputNames.clear();
  // The last update only: one end-of-file marker after the mark, none
  // written by a later update of another program.
  const std::size_t key = tail.rfind(kToolSourcesKey);
  if (key == std::string_view::npos) return false;
  const std::size_t eof = tail.find("%%EOF", key);
  if (eof == std::string_view::npos || tail.find("%%EOF", eof + 5) != std::string_view::npos) return false;
  const std::size_t obj = tail.rfind(" obj", key);
  if (obj == std::string_view::npos) return false;
  const std::size_t line = tail.find_last_of("\r\n", obj);
  if (line == std::string_view::npos) return false;
  return ParseMarkObject(tail, line + 1, inputNames);
}

bool ReadToolMark(const std::u16string& path, std::vector<std::u16string>& inputNames) {
  inputNames.clear();
  std::string head;
  if (platform::ReadFileHead(path, kFirstRead, head) != platform::ReadStatus::Ok) return false;
  if (ParseToolMark(head, inputNames)) return true;
  // The whole file was read: an office suite's file carries the mark in an
  // update at its end.
  if (head.size() < kFirstRead) return ParseAppendedToolMark(head, inputNames);
  if (head.find(kToolSourcesKey) == std::string::npos) {
    std::string tail;
    return platform::ReadFileTail(path, kTailRead, tail) == platform::ReadStatus::Ok &&
           ParseAppendedToolMark(tail, inputNames);
  }
  // A mark at the front that names very many inputs.
  if (platform::ReadFileHead(path, kLongestRead, head) != platform::ReadStatus::Ok) return false;
  return ParseToolMark(head, inputNames);
}
