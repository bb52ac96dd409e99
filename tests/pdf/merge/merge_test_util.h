// Helpers shared by the merger's tests: documents from builder bytes and the
// written text of imported objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/tool_mark.h"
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
// 2 0 R, titled "a"; written at the tests' SOURCE_DATE_EPOCH. Its document
// information, whose mark names `inputs`, follows the header, so its length
// moves every offset behind it.
inline std::string OnePageFile(const std::vector<std::u16string>& inputs) {
  std::string sources;
  for (const std::u16string& name : inputs) {
    sources += sources.empty() ? "<FEFF" : " <FEFF";
    for (char16_t unit : name)
      for (int shift = 12; shift >= 0; shift -= 4) sources.push_back("0123456789ABCDEF"[(unit >> shift) & 0xF]);
    sources += '>';
  }
  const std::string objects[] = {
      "1 0 obj\n<</Type /Catalog /Pages 2 0 R /Outlines 4 0 R /PageMode /UseOutlines /ViewerPreferences "
      "<</DisplayDocTitle true >> /Metadata 6 0 R >>\nendobj\n",
      "2 0 obj\n<</Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
      "3 0 obj\n<</Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R >>\nendobj\n",
      "4 0 obj\n<</Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>\nendobj\n",
      "5 0 obj\n<</Title <FEFF0061> /Parent 4 0 R /Dest [3 0 R /Fit] >>\nendobj\n",
      "6 0 obj\n"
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
      "endobj\n",
  };
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  file += "7 0 obj\n<</Title <FEFF006D00650072006700650064> /Producer "
          "<FEFF0054006F006C00760065007800200050004400465DE5517700200030002E0031002E0030> /TolvexSources [" +
          sources +
          "] /CreationDate <443A32303233313131343232313332305A> /ModDate <443A32303233313131343232313332305A> >>\n"
          "endobj\n";
  std::string table = "xref\n0 8\n0000000000 65535 f \n";
  auto entry = [&table](std::size_t offset) {
    std::string digits = std::to_string(offset);
    table += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  };
  for (const std::string& object : objects) {
    entry(file.size());
    file += object;
  }
  entry(15);  // the document information, numbered last
  const std::size_t xref = file.size();
  return file + table + "trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
}

}  // namespace mergetest
