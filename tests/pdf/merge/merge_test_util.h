// Helpers shared by the merger's tests: documents from builder bytes and the
// written text of imported objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "support/pdf_builder.h"

namespace mergetest {

inline PdfObject Str(std::string bytes) {
  PdfObject o;
  o.kind = PdfKind::String;
  o.text = std::move(bytes);
  return o;
}

inline PdfObject Arr(std::vector<PdfObject> items) {
  PdfObject o;
  o.kind = PdfKind::Array;
  o.items = std::move(items);
  return o;
}

inline PdfObject Dict(std::vector<PdfDictEntry> entries) {
  PdfObject o;
  o.kind = PdfKind::Dictionary;
  o.entries = std::move(entries);
  return o;
}

inline std::string Text(const PdfObject& value) {
  std::string out;
  SerializePdfValue(out, value);
  return out;
}

// The body of merged object `number` (3 and up) as the writer will write it.
inline std::string ObjectText(const PdfMerger& state, int number) {
  std::size_t index = static_cast<std::size_t>(number - kFirstImportedObject);
  if (number < kFirstImportedObject || index >= state.objects.size()) return "(no such object)";
  return Text(state.objects[index]);
}

inline std::string PageRefs(const PdfMerger& state) {
  std::string out;
  for (const PdfObject& r : state.pageRefs) {
    if (!out.empty()) out.push_back(' ');
    out.append(Text(r));
  }
  return out;
}

// A builder file with the catalog 1 -> /Pages 2 already in place.
inline pdftest::PdfBuilder WithCatalog() {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  return b;
}

inline std::string BuildWithRoot(pdftest::PdfBuilder& b) {
  pdftest::XrefOptions o;
  o.trailerExtra = "/Root 1 0 R";
  return b.Build(o);
}

// The merged file "merged.pdf" of one source whose root /Pages holds /Kids
// [3 0 R] /Count 1 /MediaBox [0 0 612 792], page 3 being /Type /Page /Parent
// 2 0 R, titled "a"; written at the tests' SOURCE_DATE_EPOCH.
inline const std::string kOnePageFile =
    "%PDF-1.4\n"
    "%\xE2\xE3\xCF\xD3\n"
    "1 0 obj\n"
    "<</Type /Catalog /Pages 2 0 R /Outlines 4 0 R /PageMode /UseOutlines /ViewerPreferences <</DisplayDocTitle true >> /Metadata 7 0 R >>\n"
    "endobj\n"
    "2 0 obj\n"
    "<</Type /Pages /Kids [3 0 R] /Count 1 >>\n"
    "endobj\n"
    "3 0 obj\n"
    "<</Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R >>\n"
    "endobj\n"
    "4 0 obj\n"
    "<</Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>\n"
    "endobj\n"
    "5 0 obj\n"
    "<</Title <FEFF0061> /Parent 4 0 R /Dest [3 0 R /Fit] >>\n"
    "endobj\n"
    "6 0 obj\n"
    "<</Title <FEFF006D00650072006700650064> /Producer <FEFF0054006F006C00760065007800200050004400465DE5517700200030002E0031002E0030> /CreationDate <443A32303233313131343232313332305A> /ModDate <443A32303233313131343232313332305A> >>\n"
    "endobj\n"
    "7 0 obj\n"
    "<</Type /Metadata /Subtype /XML /Length 718 >>\n"
    "stream\n"
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
    "<dc:format>application/pdf</dc:format>\n"
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">merged</rdf:li></rdf:Alt></dc:title>\n"
    "<pdf:Producer>Tolvex PDF\xE5\xB7\xA5\xE5\x85\xB7 0.1.0</pdf:Producer>\n"
    "<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>\n"
    "<xmp:ModifyDate>2023-11-14T22:13:20Z</xmp:ModifyDate>\n"
    "<xmp:MetadataDate>2023-11-14T22:13:20Z</xmp:MetadataDate>\n"
    "</rdf:Description>\n"
    "</rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>\n"
    "endstream\n"
    "endobj\n"
    "xref\n"
    "0 8\n"
    "0000000000 65535 f \n"
    "0000000015 00000 n \n"
    "0000000164 00000 n \n"
    "0000000220 00000 n \n"
    "0000000290 00000 n \n"
    "0000000360 00000 n \n"
    "0000000431 00000 n \n"
    "0000000675 00000 n \n"
    "trailer\n"
    "<< /Size 8 /Root 1 0 R /Info 6 0 R >>\n"
    "startxref\n"
    "1473\n"
    "%%EOF\n";

}  // namespace mergetest
