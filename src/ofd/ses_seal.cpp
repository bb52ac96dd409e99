/*
 * Parses DER into a tree of nodes, searches the tree for the seal's header, picture and name, and
 * copies what it finds into the caller's SesSeal. ReadValue builds the tree under limits on depth
 * and number of values; Search keeps a pointer to the first match of each part. Node contents are
 * views of the input and Found points into the tree, so both must stay alive and unchanged until
 * the copying is done. Bytes after the outermost value are ignored.
 */
#include "ofd/ses_seal.h"

#include <vector>

#include "base/text.h"

namespace {

enum Tag : unsigned char {
  kInteger = 0x02,
  kOctetString = 0x04,
  kUtf8String = 0x0C,
  kIa5String = 0x16,
  kSequence = 0x30,
};

struct Node {
  unsigned char tag = 0;
  std::string_view content;
  std::vector<Node> children;  // constructed values only
};

enum class Parse { Ok, Bad, TooDeep };

// One value at the start of `in`; `in` is left after it. `budget` counts
// down the values still allowed.
Parse ReadValue(std::string_view& in, int depth, std::size_t& budget, Node& node) {
  // TooDeep also stands for a spent budget; ReadSesSeal reports both as TooLarge.
  if (depth > kSesMaxDepth || budget == 0) return Parse::TooDeep;
  --budget;
  if (in.size() < 2) return Parse::Bad;
  node.tag = static_cast<unsigned char>(in[0]);
  if ((node.tag & 0x1F) == 0x1F) return Parse::Bad;  // high tag numbers: no seal field uses them
  std::size_t length = static_cast<unsigned char>(in[1]), at = 2;
  // Long form: the low seven bits count the length bytes that follow, so 82 01 F4 means two bytes
  // and a length of 500.
  if (length & 0x80) {
    std::size_t bytes = length & 0x7F;
    if (bytes == 0 || bytes > 4) return Parse::Bad;  // indefinite, or beyond any size we accept
    if (in.size() < 2 + bytes) return Parse::Bad;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | static_cast<unsigned char>(in[at++]);
  }
  // At this point at is never beyond in.size(), so the subtraction cannot wrap, whereas at +
  // length could with a 32-bit size_t.
  if (length > in.size() - at) return Parse::Bad;
  node.content = in.substr(at, length);
  in.remove_prefix(at + length);
  if (node.tag & 0x20) {
    // Children are read from the parent's content only, so none can reach past its parent. Each
    // takes at least two bytes, which ends the loop.
    std::string_view rest = node.content;
    while (!rest.empty()) {
      node.children.emplace_back();
      Parse child = ReadValue(rest, depth + 1, budget, node.children.back());
      if (child != Parse::Ok) return child;
    }
  }
  return Parse::Ok;
}

bool IsSequence(const Node& n) { return n.tag == kSequence; }

double IntegerValue(const Node& n) {
  if (n.tag != kInteger || n.content.empty() || n.content.size() > 8) return 0;
  // The first byte carries the sign: FF 38 is -1 * 256 + 56 = -200.
  double value = static_cast<signed char>(n.content[0]);
  for (std::size_t i = 1; i < n.content.size(); ++i) value = value * 256 + static_cast<unsigned char>(n.content[i]);
  return value;
}

SealPictureType TypeOf(std::string_view bytes, std::string_view name) {
  // The leading bytes decide; the type string is consulted, in any letter case, only when none of
  // them match.
  if (bytes.starts_with("\x89PNG")) return SealPictureType::Png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return SealPictureType::Jpeg;
  if (bytes.starts_with("GIF8")) return SealPictureType::Gif;
  if (bytes.starts_with("PK\x03\x04")) return SealPictureType::Ofd;
  std::u16string lower = ToLowerAscii(AsciiToUtf16(name));
  if (lower == u"png") return SealPictureType::Png;
  if (lower == u"jpg" || lower == u"jpeg") return SealPictureType::Jpeg;
  if (lower == u"gif") return SealPictureType::Gif;
  if (lower == u"ofd") return SealPictureType::Ofd;
  return SealPictureType::Other;
}

struct Found {
  const Node* header = nullptr;   // SEQUENCE { IA5String "ES", INTEGER version, ... }
  const Node* picture = nullptr;  // SEQUENCE { IA5String type, OCTET STRING data, [INTEGER w, INTEGER h] }
  const Node* name = nullptr;     // the UTF8String after the property's INTEGER type
};

// Looks for the seal's parts by their shape, depth first, the first of each.
void Search(const Node& node, Found& found) {
  const std::vector<Node>& c = node.children;
  if (IsSequence(node) && c.size() >= 2) {
    if (!found.header && c[0].tag == kIa5String && c[0].content == "ES" && c[1].tag == kInteger)
      found.header = &node;
    // The length limit keeps a long string that happens to stand before an octet string from
    // passing for a picture type.
    if (!found.picture && c[0].tag == kIa5String && c[1].tag == kOctetString && !c[1].content.empty() &&
        c[0].content.size() <= 16)
      found.picture = &node;
    if (!found.name && c[0].tag == kInteger && c[1].tag == kUtf8String) found.name = &c[1];
  }
  // The recursion goes no deeper than the tree, which ReadValue has already limited.
  for (const Node& child : c) Search(child, found);
}

}  // namespace

SesStatus ReadSesSeal(std::string_view der, SesSeal& out) {
  if (der.size() > kSesMaxBytes) return SesStatus::TooLarge;
  Node root;
  std::string_view rest = der;
  std::size_t budget = kSesMaxValues;
  Parse parsed = ReadValue(rest, 0, budget, root);
  if (parsed == Parse::TooDeep) return SesStatus::TooLarge;
  if (parsed != Parse::Ok || !IsSequence(root)) return SesStatus::NotDer;
  Found found;
  Search(root, found);
  if (!found.picture) return SesStatus::NoPicture;

  SesSeal seal;
  const std::vector<Node>& p = found.picture->children;
  seal.typeName = std::string(p[0].content);
  seal.picture = std::string(p[1].content);
  seal.type = TypeOf(seal.picture, seal.typeName);
  // The size is taken only when both sides are positive integers; otherwise both stay 0.
  // IntegerValue gives 0 for a value of another type, so that case fails here too.
  if (p.size() >= 4 && IntegerValue(p[2]) > 0 && IntegerValue(p[3]) > 0) {
    seal.widthMm = IntegerValue(p[2]);
    seal.heightMm = IntegerValue(p[3]);
  }
  if (found.header) seal.version = static_cast<int>(IntegerValue(found.header->children[1]));
  if (found.name) seal.name = Utf8ToUtf16(found.name->content);
  out = std::move(seal);
  return SesStatus::Ok;
}
