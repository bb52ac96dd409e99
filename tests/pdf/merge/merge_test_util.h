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

// The merged file of one source whose root /Pages holds /Kids [3 0 R] /Count 1
// /MediaBox [0 0 612 792], page 3 being /Type /Page /Parent 2 0 R, titled "a".
// The example merge of one one-page source, whose mark names `inputs`: the
// mark follows the header, so its length moves every offset behind it.
inline std::string OnePageFile(const std::vector<std::u16string>& inputs) {
  const char* const objects[] = {
      "1 0 obj\n<</Type /Catalog /Pages 2 0 R /Outlines 4 0 R /PageMode /UseOutlines >>\nendobj\n",
      "2 0 obj\n<</Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
      "3 0 obj\n<</Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R >>\nendobj\n",
      "4 0 obj\n<</Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>\nendobj\n",
      "5 0 obj\n<</Title <FEFF0061> /Parent 4 0 R /Dest [3 0 R /Fit] >>\nendobj\n",
  };
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" + ToolMarkObject(6, inputs);
  std::string table = "xref\n0 7\n0000000000 65535 f \n";
  auto entry = [&table](std::size_t offset) {
    std::string digits = std::to_string(offset);
    table += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  };
  for (const char* object : objects) {
    entry(file.size());
    file += object;
  }
  entry(15);  // the mark, numbered last
  const std::size_t xref = file.size();
  return file + table + "trailer\n<< /Size 7 /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
}

}  // namespace mergetest
