/*
 * Looks up attributes and children by name, and prepares a document's bytes for the platform's
 * parser. ParseXml empties the root, lets RecodeNationalXml inspect the XML declaration, then
 * parses either the original bytes or a UTF-8 copy with a changed declaration. A declaration that
 * cannot be made out is no error here: the bytes go on as they are and the parser judges them.
 */
#include "platform/xml.h"
#include "platform/xml_encoding.h"

namespace platform {

// Exact, case-sensitive match. The pointer leads into this element and lasts only while its
// attributes are unchanged.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attributeName) return &a.value;
  }
  return nullptr;
}

const XmlElement* XmlElement::Child(std::string_view childName) const {
  for (const XmlElement& c : children) {
    if (c.name == childName) return &c;
  }
  return nullptr;
}

namespace {

enum class XmlRecode { AsIs, Recoded, Malformed };

// Recoded: `out` holds the bytes as UTF-8, their declaration naming UTF-8.
// AsIs for any other declaration or none; Malformed for bytes that are not
// of the declared encoding.
XmlRecode RecodeNationalXml(std::string_view bytes, std::string& out) {
  // The declaration, when there is one, is ASCII in every encoding of this kind.
  if (bytes.substr(0, 5) != "<?xml") return XmlRecode::AsIs;
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos || end > 512) return XmlRecode::AsIs;
  const std::string_view declaration = bytes.substr(0, end);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return XmlRecode::AsIs;
  std::size_t at = key + 8;
  while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '=' || declaration[at] == '\t' ||
                                     declaration[at] == '\r' || declaration[at] == '\n')) {
    ++at;
  }
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return XmlRecode::AsIs;
  const std::size_t nameStart = at + 1;
  // The closing quote must be the same character as the opening one.
  const std::size_t nameEnd = declaration.find(declaration[at], nameStart);
  if (nameEnd == std::string_view::npos) return XmlRecode::AsIs;
  std::string name(declaration.substr(nameStart, nameEnd - nameStart));
  // Encoding names ignore case, so "GB2312" matches the lower-case list.
  for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  static constexpr std::string_view kNational[] = {"gb2312", "gbk", "gb18030", "cp936", "x-gbk", "euc-cn"};
  bool national = false;
  for (std::string_view n : kNational) national = national || name == n;
  if (!national) return XmlRecode::AsIs;
  std::string rest;
  // Conversion starts at the "?>", so `rest` brings that back itself.
  if (!Gb18030ToUtf8(bytes.substr(end), rest)) return XmlRecode::Malformed;
  out.reserve(end + rest.size());
  // In `<?xml version="1.0" encoding="GBK"?>` the name spans 30 to 33 and `end` is 34: the first
  // 30 bytes, "UTF-8", the closing quote and `rest` are joined. With the old name left in, the
  // parser would misread the UTF-8.
  out.assign(bytes.substr(0, nameStart));
  out += "UTF-8";
  out.append(bytes.substr(nameEnd, end - nameEnd));
  out += rest;
  return XmlRecode::Recoded;
}

}  // namespace

XmlStatus ParseXml(std::string_view bytes, const XmlLimits& limits, XmlElement& root) {
  root = XmlElement{};
  // Lives here because the parser gets only a view of it.
  std::string recoded;
  switch (RecodeNationalXml(bytes, recoded)) {
    case XmlRecode::Malformed: return XmlStatus::Malformed;
    case XmlRecode::Recoded: return ParseReadableXml(recoded, limits, root);
    case XmlRecode::AsIs: break;
  }
  return ParseReadableXml(bytes, limits, root);
}

}  // namespace platform
