// Sources whose catalogs carry what makes a document navigable, and a reader
// of those parts in a merged file; shared by the merger's tests and the
// end-to-end tests that hand the same merges to independent readers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "merge_test_util.h"
#include "pdf/merge/serializer.h"
#include "pdf/merge/source_values.h"
#include "pdf/read/document.h"
#include "support/pdf_builder.h"

namespace partstest {

// One page, no outline, labels or attachments.
inline std::string Plain() { return pdftest::SimpleDocument(1); }

// Two pages, labelled from the second on only ("A-3").
inline std::string LabelledLate() {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [1 << /P (A-) /St 3 >>] >> >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.AddObject(3, "<< /Type /Page >>");
  b.AddObject(4, "<< /Type /Page >>");
  return mergetest::BuildWithRoot(b);
}

// An outline of three items a, b (holding c) looping through /Next and
// /First, c below itself.
inline std::string OutlineLoops() {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page >>");
  b.AddObject(10, "<< /First 11 0 R >>");
  b.AddObject(11, "<< /Title (a) /Next 12 0 R /First 11 0 R /Count 1 >>");
  b.AddObject(12, "<< /Title (b) /Next 11 0 R /First 13 0 R /Count 1 >>");
  b.AddObject(13, "<< /Title (c) /First 12 0 R /Next 13 0 R /Dest [3 0 R /Fit] >>");
  return mergetest::BuildWithRoot(b);
}

// A page-label tree and an attachment tree whose kids lead back to their
// own nodes; one label (/R from page 0) and one file "x" in them.
inline std::string TreeLoops() {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 10 0 R /Names << /EmbeddedFiles 20 0 R >> >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page >>");
  b.AddObject(10, "<< /Kids [11 0 R 10 0 R] >>");
  b.AddObject(11, "<< /Kids [10 0 R] /Nums [0 << /S /R >>] >>");
  b.AddObject(20, "<< /Kids [20 0 R 21 0 R 21 0 R] >>");
  b.AddObject(21, "<< /Kids [20 0 R] /Names [(x) << /Type /Filespec /F (x) >>] >>");
  return mergetest::BuildWithRoot(b);
}

// A manual of four pages labelled i, ii, 1, 2; an attached "notes.txt"
// ("hello"); /Lang (zh-CN); and a two-level outline using every kind of
// destination: explicit with its view, a GoTo action, a name of /Dests, a
// GoTo naming a destination of the name tree, a URI action, an item on a
// page not in the page tree (object 7) with a child, a closed item, colour
// and style, a UTF-16 title.
inline std::string Manual() {
  pdftest::PdfBuilder b;
  b.AddObject(1,
              "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> "
              "/Names << /EmbeddedFiles 40 0 R /Dests 30 0 R >> /Dests << /byname [4 0 R /FitH 700] >> "
              "/Lang (zh-CN) >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 200 200] >>");
  for (int page = 3; page <= 6; ++page) b.AddObject(page, "<< /Type /Page /Parent 2 0 R >>");
  b.AddObject(7, "<< /Type /Page /MediaBox [0 0 200 200] >>");
  b.AddObject(10, "<< /Type /Outlines /First 11 0 R /Last 14 0 R /Count 5 >>");
  b.AddObject(11, "<< /Title (Preface) /Parent 10 0 R /Next 12 0 R /Dest [3 0 R /XYZ 0 200 0] /C [1 0 0] /F 2 >>");
  b.AddObject(12,
              "<< /Title (Part One) /Parent 10 0 R /Prev 11 0 R /Next 13 0 R /First 15 0 R /Last 17 0 R /Count 3 "
              "/A << /S /GoTo /D [5 0 R /Fit] >> >>");
  b.AddObject(15, "<< /Title (By name) /Parent 12 0 R /Next 16 0 R /Dest /byname >>");
  b.AddObject(16, "<< /Title (By string) /Parent 12 0 R /Prev 15 0 R /Next 17 0 R /A 18 0 R >>");
  b.AddObject(18, "<< /S /GoTo /D (chapter) >>");
  b.AddObject(17, "<< /Title <FEFF7AE0> /Parent 12 0 R /Prev 16 0 R /A << /S /URI /URI (https://example.com/) >> >>");
  b.AddObject(13,
              "<< /Title (Lost page) /Parent 10 0 R /Prev 12 0 R /Next 14 0 R /Dest [7 0 R /Fit] "
              "/First 19 0 R /Last 19 0 R /Count -1 >>");
  b.AddObject(19, "<< /Title (Under lost) /Parent 13 0 R /Dest [6 0 R /FitR 0 0 10 10] >>");
  b.AddObject(14, "<< /Title (Closed) /Parent 10 0 R /Prev 13 0 R /First 20 0 R /Last 20 0 R /Count -1 >>");
  b.AddObject(20, "<< /Title (Inside closed) /Parent 14 0 R /Dest [6 0 R /Fit] >>");
  b.AddObject(30, "<< /Names [(chapter) [6 0 R /XYZ null null null]] >>");
  b.AddObject(40, "<< /Names [(notes.txt) 41 0 R] >>");
  b.AddObject(41, "<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 42 0 R >> >>");
  b.AddStream(42, "/Type /EmbeddedFile", "hello");
  return mergetest::BuildWithRoot(b);
}

// A tagged source of two pages, their text marked as content of the
// structure: a /Document (ID "sect", on page 2) holding a /P on each page
// (the first of class /Box, the second on its parent's page) and a /Note (a role the source maps to `noteRole`) with marked
// content on page 2 and the link annotation of page 1. `label` starts every
// text; `placement` is the /Box class's. `hostile` adds a /P on a page not in
// the page tree (object 9), a /K that leads back to the root and to the
// element itself, an element that is its own parent and a parent tree whose
// node lists itself below thousands of entries.
inline std::string Tagged(const std::string& label, const std::string& noteRole, const std::string& placement,
                          bool hostile = false) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R /MarkInfo << /Marked true >> >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] "
                 "/Resources << /Font << /F1 8 0 R >> >> >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /StructParents 0 /Annots [7 0 R] >>");
  b.AddObject(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /StructParents 1 >>");
  b.AddStream(5, "", "/P << /MCID 0 >> BDC BT /F1 12 Tf 20 250 Td (" + label + " one) Tj ET EMC");
  b.AddStream(6, "",
              "/P << /MCID 0 >> BDC BT /F1 12 Tf 20 250 Td (" + label + " two) Tj ET EMC "
              "/Note << /MCID 1 >> BDC BT /F1 12 Tf 20 200 Td (" + label + " aside) Tj ET EMC");
  b.AddObject(7, "<< /Type /Annot /Subtype /Link /Rect [20 20 80 40] /StructParent 2 /P 3 0 R "
                 "/A << /S /URI /URI (https://example.com/) >> >>");
  b.AddObject(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.AddObject(9, "<< /Type /Page /MediaBox [0 0 300 300] >>");
  b.AddObject(10, "<< /Type /StructTreeRoot /K [11 0 R] /ParentTree 20 0 R /ParentTreeNextKey 3 "
                  "/RoleMap << /Note /" + noteRole + " >> /ClassMap << /Box << /O /Layout /Placement /" + placement +
                  " >> >> /IDTree << /Names [(sect) 11 0 R] >> >>");
  b.AddObject(11, std::string("<< /Type /StructElem /S /Document /P 10 0 R /Pg 4 0 R /ID (sect) /K [12 0 R 13 0 R 14 0 R") +
                      (hostile ? " 16 0 R 10 0 R 11 0 R 17 0 R" : "") + "] >>");
  b.AddObject(12, "<< /Type /StructElem /S /P /P 11 0 R /Pg 3 0 R /C /Box /K 0 >>");
  b.AddObject(13, "<< /Type /StructElem /S /P /P 11 0 R /K [0] >>");
  b.AddObject(14, "<< /Type /StructElem /S /Note /P 11 0 R /Pg 4 0 R "
                  "/K [<< /Type /MCR /MCID 1 >> << /Type /OBJR /Obj 7 0 R /Pg 3 0 R >>] >>");
  b.AddObject(16, "<< /Type /StructElem /S /P /P 11 0 R /Pg 9 0 R /K 0 /Alt (lost) >>");
  if (hostile) {
    b.AddObject(17, "<< /Type /StructElem /S /Span /P 17 0 R /K [17 0 R 11 0 R] >>");
    std::string nums;
    for (int key = 0; key < 20000; ++key) nums += std::to_string(key) + " 12 0 R ";
    b.AddObject(20, "<< /Kids [20 0 R] /Nums [" + nums + "] >>");
  } else {
    b.AddObject(20, "<< /Nums [0 [12 0 R] 1 [13 0 R 14 0 R] 2 14 0 R] >>");
  }
  return mergetest::BuildWithRoot(b);
}

// A merged file read back: its pages and catalog, values resolved.
struct Merged {
  PdfDocument document;
  PdfObject catalog;
  std::vector<std::int32_t> pages;  // page object numbers in order

  bool Open(std::string bytes) {
    if (!document.OpenFromBytes(std::move(bytes))) return false;
    catalog = ResolvedEntry(document, document.Trailer(), "Root");
    PdfObject kids = ResolvedEntry(document, ResolvedEntry(document, catalog, "Pages"), "Kids");
    for (const PdfObject& kid : kids.items) pages.push_back(kid.refNum);
    return catalog.kind == PdfKind::Dictionary;
  }

  PdfObject Entry(const PdfObject& dictionary, std::string_view key) { return ResolvedEntry(document, dictionary, key); }

  // "p<n>" for a reference to the n-th page, else the value's text.
  std::string Describe(const PdfObject& value) {
    if (value.kind == PdfKind::Reference) {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == value.refNum) return "p" + std::to_string(i + 1);
      }
    }
    if (value.kind == PdfKind::Array) {
      std::string out;
      for (const PdfObject& item : value.items) out += (out.empty() ? "" : " ") + Describe(item);
      return out;
    }
    std::string out;
    SerializePdfValue(out, value);
    return out;
  }

  static std::string TitleText(const PdfObject& title) {
    const std::string& t = title.text;
    if (t.size() < 2 || static_cast<unsigned char>(t[0]) != 0xFE || static_cast<unsigned char>(t[1]) != 0xFF) return t;
    std::u16string units;
    for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(t[i]) << 8 | static_cast<unsigned char>(t[i + 1])));
    }
    return Utf16ToUtf8(units);
  }

  // One line per outline item, depth first: "<depth> <title> <count> <dest>",
  // the title's UTF-16 as UTF-8, the count 0 when absent, and the destination
  // "p<n> <view>", "A:<action type>" or "-". /C and /F follow when present.
  // Every item's /Parent, /Prev, /First and /Last are checked against the walk.
  std::vector<std::string> Outline() {
    std::vector<std::string> lines;
    PdfObject root = Entry(catalog, "Outlines");
    if (root.kind != PdfKind::Dictionary) return lines;
    const PdfDictEntry* rootRef = DictFind(catalog, "Outlines");
    Items(rootRef->value.refNum, root, 0, lines);
    return lines;
  }

 private:
  void Items(std::int32_t parentNumber, const PdfObject& parent, int depth, std::vector<std::string>& lines) {
    const PdfDictEntry* first = DictFind(parent, "First");
    std::int32_t previous = 0;
    for (PdfObject at = first ? first->value : PdfObject(); at.kind == PdfKind::Reference && lines.size() < 10000;) {
      PdfObject item = document.GetObject(at.refNum);
      const PdfDictEntry* up = DictFind(item, "Parent");
      EXPECT_TRUE(up && up->value.refNum == parentNumber) << "the /Parent of " << at.refNum;
      const PdfDictEntry* prev = DictFind(item, "Prev");
      EXPECT_EQ(prev ? prev->value.refNum : 0, previous) << "the /Prev of " << at.refNum;
      std::string line = std::to_string(depth) + " " + TitleText(Entry(item, "Title")) + " ";
      PdfObject count = Entry(item, "Count");
      line += std::to_string(count.kind == PdfKind::Number ? static_cast<int>(count.number) : 0) + " ";
      PdfObject dest = Entry(item, "Dest");
      PdfObject action = Entry(item, "A");
      line += dest.kind == PdfKind::Array ? Describe(dest)
              : action.kind == PdfKind::Dictionary ? "A:" + Entry(action, "S").text
                                                   : std::string("-");
      if (const PdfDictEntry* c = DictFind(item, "C")) line += " C" + Describe(c->value);
      if (const PdfDictEntry* f = DictFind(item, "F")) line += " F" + Describe(f->value);
      lines.push_back(line);
      Items(at.refNum, item, depth + 1, lines);
      previous = at.refNum;
      const PdfDictEntry* next = DictFind(item, "Next");
      at = next ? next->value : PdfObject();
    }
    const PdfDictEntry* last = DictFind(parent, "Last");
    if (first) {
      EXPECT_TRUE(last && last->value.refNum == previous) << "the /Last below " << parentNumber;
    }
  }
};

}  // namespace partstest
