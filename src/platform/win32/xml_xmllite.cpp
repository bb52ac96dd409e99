/*
 * Builds the element tree from XmlLite's node stream and converts GB18030 text to UTF-8 through
 * the Windows code page functions. ParseReadableXml wraps the bytes in a memory stream, pulls one
 * node at a time and keeps a stack of the elements still open, so that children and text go to the
 * innermost one. Limits are checked before an element is added, and the tree is written directly
 * into the caller's root, which may be partly filled when the parse fails.
 */
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <vector>

#include "base/text.h"
#include "platform/xml.h"
#include "platform/xml_encoding.h"

namespace platform {
namespace {

// XmlLite has no import library in the cross toolchain; the DLL ships with
// every supported Windows and is loaded once.
using CreateReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// The lookup runs once, even when several threads call first together, and a failed one is
// remembered as null. The DLL is never unloaded, so the pointer stays valid.
CreateReaderFn LoadCreateReader() {
  static const CreateReaderFn fn = [] {
    HMODULE module = LoadLibraryW(L"xmllite.dll");
    return module ? reinterpret_cast<CreateReaderFn>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")))
                  : nullptr;
  }();
  return fn;
}

// Owns one reference. It must not be copied: both copies would release the same pointer.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
};

std::string Narrow(const WCHAR* text, UINT length) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

}  // namespace

bool Gb18030ToUtf8(std::string_view bytes, std::string& out) {
  out.clear();
  // MultiByteToWideChar fails on a length of zero, so empty input is answered here.
  if (bytes.empty()) return true;
  if (bytes.size() > 0x7FFFFFFF) return false;
  // GB18030 where the system has it (every Windows does; Wine 8 does not),
  // else GBK: then its four-byte forms are not read.
  static const UINT codePage = IsValidCodePage(54936) ? 54936 : 936;
  const int size = static_cast<int>(bytes.size());
  // The first call counts the UTF-16 units, the second writes them. The flag makes invalid bytes
  // fail the call instead of being replaced or dropped.
  const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (wide <= 0) return false;
  std::u16string text(static_cast<std::size_t>(wide), u'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, reinterpret_cast<WCHAR*>(text.data()),
                          wide) != wide) {
    return false;
  }
  out = Utf16ToUtf8(text);
  return true;
}

XmlStatus ParseReadableXml(std::string_view bytes, const XmlLimits& limits, XmlElement& root) {
  CreateReaderFn create = LoadCreateReader();
  if (!create || bytes.size() > 0x7FFFFFFF) return XmlStatus::TooLarge;
  ComPtr<IStream> stream;
  stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (!stream.p) return XmlStatus::TooLarge;
  ComPtr<IXmlReader> reader;
  if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader.p), nullptr))) return XmlStatus::TooLarge;
  reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  reader.p->SetProperty(XmlReaderProperty_XmlResolver, 0);
  // One level more than the limit, so the check in the loop acts first: with 64, the 65th level
  // gives TooLarge, where an error from the reader would give Malformed.
  reader.p->SetProperty(XmlReaderProperty_MaxElementDepth, static_cast<LONG_PTR>(limits.maxDepth + 1));
  if (FAILED(reader.p->SetInput(stream.p))) return XmlStatus::Malformed;

  // These point into the `children` vectors. Only the innermost open element gains children, so a
  // vector that reallocates moves closed siblings and never an element on this stack.
  std::vector<XmlElement*> open;
  std::size_t elements = 0;
  bool started = false;
  XmlNodeType type;
  HRESULT hr;
  while ((hr = reader.p->Read(&type)) == S_OK) {
    switch (type) {
      case XmlNodeType_Element: {
        if (++elements > limits.maxElements || static_cast<int>(open.size()) >= limits.maxDepth) {
          return XmlStatus::TooLarge;
        }
        XmlElement* element;
        if (open.empty()) {
          // A second top-level element would otherwise overwrite the root.
          if (started) return XmlStatus::Malformed;
          started = true;
          element = &root;
        } else {
          element = &open.back()->children.emplace_back();
        }
        const WCHAR* text = nullptr;
        UINT length = 0;
        reader.p->GetLocalName(&text, &length);
        element->name = Narrow(text, length);
        // Asked before the attribute loop, which moves the reader off the element.
        const bool empty = reader.p->IsEmptyElement();
        for (HRESULT a = reader.p->MoveToFirstAttribute(); a == S_OK; a = reader.p->MoveToNextAttribute()) {
          if (reader.p->IsDefault()) continue;
          const WCHAR* prefix = nullptr;
          UINT prefixLength = 0;
          // `xmlns:a` has the prefix xmlns, a plain `xmlns` has it as its local name, so both are
          // compared.
          reader.p->GetPrefix(&prefix, &prefixLength);
          reader.p->GetLocalName(&text, &length);
          // Namespace declarations are not attributes of the document.
          if (std::wstring_view(prefix, prefixLength) == L"xmlns" || std::wstring_view(text, length) == L"xmlns") {
            continue;
          }
          // The name is copied first because GetValue reuses `text` and `length`.
          XmlAttribute attribute{Narrow(text, length), {}};
          reader.p->GetValue(&text, &length);
          attribute.value = Narrow(text, length);
          element->attributes.push_back(std::move(attribute));
        }
        // An empty element such as `<b/>` brings no end node, so pushing it would leave it open
        // and take in its later siblings.
        if (!empty) open.push_back(element);
        break;
      }
      case XmlNodeType_EndElement:
        if (!open.empty()) open.pop_back();
        break;
      case XmlNodeType_Text:
      case XmlNodeType_CDATA:
      case XmlNodeType_Whitespace:
        // Text around child elements is joined: `<a>x<b/>y</a>` gives a the text "xy". Whitespace
        // between elements is kept too; anything outside the root is dropped.
        if (!open.empty()) {
          const WCHAR* text = nullptr;
          UINT length = 0;
          reader.p->GetValue(&text, &length);
          open.back()->text += Narrow(text, length);
        }
        break;
      case XmlNodeType_DocumentType:
        return XmlStatus::Malformed;
      default:
        break;
    }
  }
  // The loop ends on S_FALSE at the end of the input as well as on an error; input without any
  // element is also malformed.
  if (FAILED(hr) || !started) return XmlStatus::Malformed;
  return XmlStatus::Ok;
}

}  // namespace platform
