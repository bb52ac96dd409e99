/*
 * Parses XML into a tree of XmlElement with expat, and converts GB18030 text to UTF-8 with iconv.
 * ParseReadableXml hands expat a Builder as user data; the start, text and end handlers grow the
 * caller's tree through the Builder's stack of open elements. A handler that refuses the input
 * records the reason in the Builder and stops the parser, and the parse loop returns that reason
 * instead of expat's own error.
 */
#include <expat.h>
#include <iconv.h>

#include <algorithm>
#include <vector>

#include "platform/xml.h"
#include "platform/xml_encoding.h"

namespace platform {
namespace {

// XML forbids this character, so neither a namespace URI nor a name can contain it.
constexpr char kNamespaceSeparator = '\x01';

// Expat joins namespace URI, separator and local part: "urn:x\x01Page" gives "Page". Attributes
// that differ only by namespace therefore end up under the same name.
std::string LocalName(const XML_Char* name) {
  std::string_view full(name);
  const std::size_t cut = full.rfind(kNamespaceSeparator);
  if (cut != std::string_view::npos) full.remove_prefix(cut + 1);
  const std::size_t colon = full.rfind(':');
  if (colon != std::string_view::npos) full.remove_prefix(colon + 1);
  return std::string(full);
}

struct Builder {
  XML_Parser parser;
  const XmlLimits* limits;
  XmlElement* root;
  std::vector<XmlElement*> open;
  std::size_t elements = 0;
  bool started = false;
  XmlStatus failure = XmlStatus::Ok;

  void Fail(XmlStatus status) {
    if (failure == XmlStatus::Ok) failure = status;
    XML_StopParser(parser, XML_FALSE);
  }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& b = *static_cast<Builder*>(data);
  if (b.failure != XmlStatus::Ok) return;
  // Depth is measured before the push: with maxDepth 2 the root (0 open) and its child (1 open)
  // pass, a grandchild (2 open) is refused.
  if (++b.elements > b.limits->maxElements || static_cast<int>(b.open.size()) >= b.limits->maxDepth) {
    b.Fail(XmlStatus::TooLarge);
    return;
  }
  XmlElement* element;
  if (b.open.empty()) {
    if (b.started) return b.Fail(XmlStatus::Malformed);
    b.started = true;
    element = b.root;
  } else {
    // Only the innermost open element gains children, and its earlier children are closed by then,
    // so growth of the container moves no element the stack still points to.
    element = &b.open.back()->children.emplace_back();
  }
  element->name = LocalName(name);
  for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
    element->attributes.push_back({LocalName(a[0]), a[1]});
  }
  b.open.push_back(element);
}

void OnEnd(void* data, const XML_Char*) {
  auto& b = *static_cast<Builder*>(data);
  if (!b.open.empty()) b.open.pop_back();
}

void OnText(void* data, const XML_Char* text, int length) {
  auto& b = *static_cast<Builder*>(data);
  // Expat may deliver one run of text in several calls, so each piece is appended.
  if (!b.open.empty() && length > 0) b.open.back()->text.append(text, static_cast<std::size_t>(length));
}

// Any document type declaration ends the parse: OFD parts never carry one,
// and without it no entity can be declared at all.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Builder*>(data)->Fail(XmlStatus::Malformed);
}

}  // namespace

bool Gb18030ToUtf8(std::string_view bytes, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Two bytes become at most three, four stay four.
  out.assign(bytes.size() / 2 * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out.resize(out.size() - toLeft);
  return true;
}

XmlStatus ParseReadableXml(std::string_view bytes, const XmlLimits& limits, XmlElement& root) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  if (!parser) return XmlStatus::TooLarge;
  Builder b{parser, &limits, &root, {}, 0, false, XmlStatus::Ok};
  XML_SetUserData(parser, &b);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XmlStatus status = XmlStatus::Ok;
  // Fed in pieces: expat takes an int length.
  constexpr std::size_t kPiece = std::size_t{1} << 24;
  std::size_t at = 0;
  // The body runs once even for empty input, so expat still gets its final call and reports the
  // missing root.
  do {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    const bool last = at + n == bytes.size();
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      status = b.failure != XmlStatus::Ok ? b.failure : XmlStatus::Malformed;
      break;
    }
    at += n;
  } while (at < bytes.size());
  if (status == XmlStatus::Ok && !b.started) status = XmlStatus::Malformed;
  XML_ParserFree(parser);
  return status;
}

}  // namespace platform
