#include "pdf/merge/merged_writer.h"

#include <cstdint>
#include <vector>

#include "pdf/merge/serializer.h"
#include "platform/fs.h"

namespace {

// The file is laid out in two passes: all bytes except the data of top-level
// streams go into `text`, each stream's data is noted as a piece to be copied
// in at its place. That gives every offset and the exact size before the one
// allocation of the output, without copying the stream data twice.
struct Piece {
  std::size_t textEnd = 0;     // text bytes that precede this stream's data
  std::size_t objectIndex = 0; // index into state.objects
};

struct Layout {
  std::string text;
  std::vector<Piece> pieces;
  std::uint64_t dataBytes = 0;  // stream data placed so far
  std::vector<std::uint64_t> offsets;

  std::uint64_t Position() const { return text.size() + dataBytes; }
};

void AppendZeroPadded10(std::string& out, std::uint64_t value) {
  std::string digits;
  AppendDecimal(digits, static_cast<std::int64_t>(value));
  if (digits.size() < 10) out.append(10 - digits.size(), '0');
  out.append(digits);
}

void BeginObject(Layout& layout, std::int64_t number) {
  layout.offsets.push_back(layout.Position());
  AppendDecimal(layout.text, number);
  layout.text.append(" 0 obj\n");
}

void EndObject(Layout& layout) { layout.text.append("\nendobj\n"); }

void AddObject(Layout& layout, std::int64_t number, const PdfObject& value) {
  BeginObject(layout, number);
  SerializePdfValue(layout.text, value);
  EndObject(layout);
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

// UTF-16BE with a byte-order mark; surrogate pairs pass through as two units.
PdfObject OutlineTitle(const std::u16string& title) {
  PdfObject s;
  s.kind = PdfKind::String;
  s.text.reserve(2 + title.size() * 2);
  s.text.push_back(static_cast<char>(0xFE));
  s.text.push_back(static_cast<char>(0xFF));
  for (char16_t unit : title) {
    s.text.push_back(static_cast<char>(static_cast<unsigned char>(unit >> 8)));
    s.text.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFF)));
  }
  return s;
}

std::string Build(const PdfMerger& state, std::vector<PdfObject>* release) {
  if (state.pageRefs.empty()) return std::string();
  const std::int64_t objectCount = static_cast<std::int64_t>(state.objects.size());
  const std::int64_t bookmarkCount = static_cast<std::int64_t>(state.bookmarks.size());
  const std::int64_t outlineRoot = objectCount + 3;
  const std::int64_t total = bookmarkCount > 0 ? objectCount + 3 + bookmarkCount : objectCount + 2;

  Layout layout;
  layout.offsets.reserve(static_cast<std::size_t>(total));
  layout.text.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

  PdfObject catalog = MakeDictionary();
  DictSet(catalog, "Type", MakeName("Catalog"));
  DictSet(catalog, "Pages", MakeReference(kPageTreeRootObject));
  if (bookmarkCount > 0) {
    DictSet(catalog, "Outlines", MakeReference(static_cast<std::int32_t>(outlineRoot)));
    DictSet(catalog, "PageMode", MakeName("UseOutlines"));
  }
  AddObject(layout, 1, catalog);

  PdfObject pages = MakeDictionary();
  DictSet(pages, "Type", MakeName("Pages"));
  PdfObject kids = MakeArray();
  kids.items.reserve(state.pageRefs.size());
  for (const PdfObject& ref : state.pageRefs) kids.items.push_back(MakeReference(ref.refNum));
  DictSet(pages, "Kids", kids);
  DictSet(pages, "Count", MakeNumber(static_cast<double>(state.pageRefs.size())));
  AddObject(layout, 2, pages);

  for (std::size_t i = 0; i < state.objects.size(); ++i) {
    const PdfObject& object = state.objects[i];
    const std::int64_t number = static_cast<std::int64_t>(i) + kFirstImportedObject;
    if (object.kind != PdfKind::Stream) {
      AddObject(layout, number, object);
      continue;
    }
    // The stream's dictionary and keywords go into the text; its data is a piece.
    BeginObject(layout, number);
    layout.text.append("<<");
    for (const PdfDictEntry& e : object.entries) {
      layout.text.push_back('/');
      layout.text.append(e.key);
      layout.text.push_back(' ');
      SerializePdfValue(layout.text, e.value);
      layout.text.push_back(' ');
    }
    layout.text.append(">>\nstream\n");
    layout.pieces.push_back(Piece{layout.text.size(), i});
    layout.dataBytes += object.streamData.size();
    layout.text.append("\nendstream");
    EndObject(layout);
  }

  if (bookmarkCount > 0) {
    PdfObject root = MakeDictionary();
    DictSet(root, "Type", MakeName("Outlines"));
    DictSet(root, "First", MakeReference(static_cast<std::int32_t>(outlineRoot + 1)));
    DictSet(root, "Last", MakeReference(static_cast<std::int32_t>(outlineRoot + bookmarkCount)));
    DictSet(root, "Count", MakeNumber(static_cast<double>(bookmarkCount)));
    AddObject(layout, outlineRoot, root);
    for (std::int64_t i = 0; i < bookmarkCount; ++i) {
      const Bookmark& bookmark = state.bookmarks[static_cast<std::size_t>(i)];
      PdfObject item = MakeDictionary();
      DictSet(item, "Title", OutlineTitle(bookmark.title));
      DictSet(item, "Parent", MakeReference(static_cast<std::int32_t>(outlineRoot)));
      if (i > 0) DictSet(item, "Prev", MakeReference(static_cast<std::int32_t>(outlineRoot + i)));
      if (i < bookmarkCount - 1) {
        DictSet(item, "Next", MakeReference(static_cast<std::int32_t>(outlineRoot + 2 + i)));
      }
      PdfObject dest = MakeArray();
      dest.items.push_back(MakeReference(bookmark.pageObjectNumber));
      dest.items.push_back(MakeName("Fit"));
      DictSet(item, "Dest", dest);
      AddObject(layout, outlineRoot + 1 + i, item);
    }
  }

  const std::uint64_t xrefOffset = layout.Position();
  std::string& t = layout.text;
  t.append("xref\n0 ");
  AppendDecimal(t, total + 1);
  t.append("\n0000000000 65535 f \n");
  for (std::uint64_t offset : layout.offsets) {
    AppendZeroPadded10(t, offset);
    t.append(" 00000 n \n");
  }
  t.append("trailer\n<< /Size ");
  AppendDecimal(t, total + 1);
  t.append(" /Root 1 0 R >>\nstartxref\n");
  AppendDecimal(t, static_cast<std::int64_t>(xrefOffset));
  t.append("\n%%EOF\n");

  std::string out;
  out.reserve(static_cast<std::size_t>(t.size() + layout.dataBytes));
  std::size_t textAt = 0;
  for (const Piece& piece : layout.pieces) {
    out.append(t, textAt, piece.textEnd - textAt);
    textAt = piece.textEnd;
    if (release) {
      PdfObject& object = (*release)[piece.objectIndex];
      out.append(object.streamData);
      object = PdfObject();
    } else {
      out.append(state.objects[piece.objectIndex].streamData);
    }
  }
  out.append(t, textAt, std::string::npos);
  if (release) {
    for (PdfObject& object : *release) object = PdfObject();
  }
  return out;
}

bool WriteBytes(const std::string& bytes, const std::u16string& outputPath) {
  if (bytes.empty()) return false;
  return platform::WriteWholeFile(outputPath, bytes);
}

}  // namespace

std::string BuildMergedPdf(const PdfMerger& state) { return Build(state, nullptr); }

std::string BuildMergedPdfReleasing(PdfMerger& state) { return Build(state, &state.objects); }

bool WriteMergedPdf(const PdfMerger& state, const std::u16string& outputPath) {
  return WriteBytes(BuildMergedPdf(state), outputPath);
}

bool WriteMergedPdfReleasing(PdfMerger& state, const std::u16string& outputPath) {
  return WriteBytes(BuildMergedPdfReleasing(state), outputPath);
}
