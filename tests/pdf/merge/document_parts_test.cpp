// What makes a merged file navigable as one document: each source's outline
// below its own item, page labels, attached files, the language and the
// document information. Sources are builder files merged as the program
// merges them and read back from the merged file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "support/diagnostic_fixture.h"

// Before the reader's header: on Windows it brings <windows.h>, whose GetObject
// macro the document header then undoes.
#include "support/env.h"

#include "document_parts_fixtures.h"
#include "merge_test_util.h"
#include "pdf/merge/merged_outline.h"
#include "pdf/merge/document_info.h"
#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/serializer.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

class DocumentPartsTest : public DiagnosticTest {
 protected:
  // Merges (name, bytes) sources in this order into "合并.pdf" and opens the result.
  void Merge(std::initializer_list<std::pair<std::u16string, std::string>> sources) {
    std::vector<std::u16string> paths;
    for (const auto& [name, bytes] : sources) {
      paths.push_back(dir / (name + u".pdf"));
      ASSERT_TRUE(platform::WriteWholeFile(paths.back(), bytes));
    }
    MergeResult result;
    ASSERT_EQ(MergePdfFiles(paths, {}, dir / u"合并.pdf", result), MergeStatus::Ok);
    ASSERT_EQ(result.mergedSources.size(), paths.size());
    ASSERT_TRUE(merged.Open(ReadFileBytes(dir / u"合并.pdf")));
  }

  std::string Text(const PdfObject& value) { return merged.Describe(value); }

  TempDir dir;
  partstest::Merged merged;
};

TEST_F(DocumentPartsTest, EachSourcesOutlineGoesWholeUnderItsItem) {
  Merge({{u"cover", partstest::Plain()}, {u"manual", partstest::Manual()}});
  const std::vector<std::string> expected = {
      "0 cover 0 p1 /Fit",
      // Open: nine items are few; seven show with it open.
      "0 manual 7 p2 /Fit",
      "1 Preface 0 p2 /XYZ 0 200 0 C1 0 0 F2",
      "1 Part One 3 p4 /Fit",
      "2 By name 0 p3 /FitH 700",
      "2 By string 0 p5 /XYZ null null null",
      "2 章 0 A:URI",
      "1 Lost page -1 -",
      "2 Under lost 0 p5 /FitR 0 0 10 10",
      "1 Closed -1 -",
      "2 Inside closed 0 p5 /Fit",
  };
  EXPECT_EQ(merged.Outline(), expected);
  EXPECT_EQ(Text(merged.Entry(merged.Entry(merged.catalog, "Outlines"), "Count")), "9");
}

TEST_F(DocumentPartsTest, ALongSourceOutlineStartsClosed) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page >>");
  const int items = static_cast<int>(kClosedSourceOutlineItems) + 1;
  b.AddObject(10, "<< /First 11 0 R /Count " + std::to_string(items) + " >>");
  for (int i = 0; i < items; ++i) {
    std::string item = "<< /Title (t) /Dest [3 0 R /Fit]";
    if (i + 1 < items) item += " /Next " + std::to_string(12 + i) + " 0 R";
    b.AddObject(11 + i, item + " >>");
  }
  Merge({{u"long", mergetest::BuildWithRoot(b)}, {u"short", partstest::Manual()}});
  const std::vector<std::string> outline = merged.Outline();
  ASSERT_EQ(outline.size(), 2u + items + 9u);
  EXPECT_EQ(outline[0], "0 long -" + std::to_string(items) + " p1 /Fit");
  EXPECT_EQ(outline[1 + items], "0 short 7 p2 /Fit");
  EXPECT_EQ(Text(merged.Entry(merged.Entry(merged.catalog, "Outlines"), "Count")), "9");
}

// Loops through /Next and /First, and an item below itself: each item is
// read once and the merge ends.
TEST_F(DocumentPartsTest, HostileOutlineTreesAreCut) {
  Merge({{u"loops", partstest::OutlineLoops()}});
  const std::vector<std::string> expected = {"0 loops 3 p1 /Fit", "1 a 0 -", "1 b 1 -", "2 c 0 p1 /Fit"};
  EXPECT_EQ(merged.Outline(), expected);
}

// A source with labels keeps them on its own pages; once any source has
// labels, the pages of the others are numbered as in the merged file.
TEST_F(DocumentPartsTest, PageLabelsFollowTheirPages) {
  const std::string lateBytes = partstest::LabelledLate();
  const struct {
    const char* name;
    std::vector<std::string> sources;
    const char* labels;
  } cases[] = {
      {"no source labelled", {partstest::Plain(), partstest::Plain()}, "null"},
      {"labelled first, the plain ones after it counted on",
       {partstest::Manual(), partstest::Plain(), partstest::Plain()},
       "<</Nums [0 <</S /r >> 2 <</S /D >> 4 <</S /D /St 5 >>] >>"},
      {"between plain ones",
       {partstest::Plain(), partstest::Manual(), partstest::Plain()},
       "<</Nums [0 <</S /D /St 1 >> 1 <</S /r >> 3 <</S /D >> 5 <</S /D /St 6 >>] >>"},
      {"labels from a later page",
       {partstest::Manual(), lateBytes},
       "<</Nums [0 <</S /r >> 2 <</S /D >> 4 <</S /D /St 5 >> 5 <</P <412D> /St 3 >>] >>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> paths;
    for (const std::string& bytes : c.sources) {
      paths.push_back(dir / (u"s" + std::u16string(1, static_cast<char16_t>(u'a' + paths.size())) + u".pdf"));
      ASSERT_TRUE(platform::WriteWholeFile(paths.back(), bytes));
    }
    MergeResult result;
    ASSERT_EQ(MergePdfFiles(paths, {}, dir / u"labels.pdf", result), MergeStatus::Ok);
    partstest::Merged file;
    ASSERT_TRUE(file.Open(ReadFileBytes(dir / u"labels.pdf")));
    std::string labels;
    SerializePdfValue(labels, file.Entry(file.catalog, "PageLabels"));
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(DocumentPartsTest, AttachmentsOfEverySourceWithClashingNamesNumbered) {
  Merge({{u"一", partstest::Manual()}, {u"二", partstest::Plain()}, {u"三", partstest::Manual()}});
  PdfObject tree = merged.Entry(merged.Entry(merged.catalog, "Names"), "EmbeddedFiles");
  PdfObject pairs = merged.Entry(tree, "Names");
  ASSERT_EQ(pairs.items.size(), 4u);
  EXPECT_EQ(pairs.items[0].text, "notes.txt");
  EXPECT_EQ(pairs.items[2].text, "notes.txt_2");
  std::vector<std::int32_t> streams;
  for (std::size_t i = 1; i < pairs.items.size(); i += 2) {
    const PdfObject files = merged.Entry(ResolvedValue(merged.document, pairs.items[i]), "EF");
    const PdfDictEntry* file = DictFind(files, "F");
    ASSERT_TRUE(file && file->value.kind == PdfKind::Reference);
    PdfObject stream = merged.document.GetObject(file->value.refNum);
    EXPECT_EQ(std::string(stream.streamData.view()), "hello");
    streams.push_back(file->value.refNum);
  }
  // The two files are identical, so the merge stores them once.
  EXPECT_EQ(streams[0], streams[1]);
  EXPECT_EQ(merged.Entry(merged.catalog, "Lang").text, "zh-CN");
}

// Names and numbers trees that list their own nodes again: each leaf once.
TEST_F(DocumentPartsTest, HostileLabelAndAttachmentTreesAreCut) {
  Merge({{u"loops", partstest::TreeLoops()}});
  std::string labels;
  SerializePdfValue(labels, merged.Entry(merged.catalog, "PageLabels"));
  EXPECT_EQ(labels, "<</Nums [0 <</S /R >>] >>");
  EXPECT_EQ(merged.Entry(merged.Entry(merged.Entry(merged.catalog, "Names"), "EmbeddedFiles"), "Names").items.size(), 2u);
}

TEST_F(DocumentPartsTest, DocumentInformationNamesTheMergeAndTheProgram) {
  Merge({{u"a", partstest::Plain()}});
  PdfObject info = merged.Entry(merged.document.Trailer(), "Info");
  EXPECT_EQ(partstest::Merged::TitleText(merged.Entry(info, "Title")), "合并");
  EXPECT_EQ(partstest::Merged::TitleText(merged.Entry(info, "Producer")), "Tolvex PDF工具 " TOLVEX_TEST_VERSION);
  EXPECT_EQ(merged.Entry(info, "CreationDate").text, "D:20231114221320Z") << "SOURCE_DATE_EPOCH of the tests";
  EXPECT_EQ(merged.Entry(info, "ModDate").text, "D:20231114221320Z");
  EXPECT_EQ(Text(merged.Entry(merged.Entry(merged.catalog, "ViewerPreferences"), "DisplayDocTitle")), "true");
  PdfObject metadata = merged.Entry(merged.catalog, "Metadata");
  const std::string xmp(metadata.streamData.view());
  EXPECT_NE(xmp.find("<rdf:li xml:lang=\"x-default\">合并</rdf:li>"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>"), std::string::npos) << xmp;
  EXPECT_EQ(merged.Entry(merged.catalog, "Lang").kind, PdfKind::Null) << "no source had one";
}

// The structure of the merged file read back from its root: one line per
// element, depth first below each part ("<depth> <S> <page> <classes> <ID>
// <kids>", kids as "mcid<n>", "mcr<n>", "objr"), each element's /P checked
// against the walk.
std::vector<std::string> StructureLines(partstest::Merged& merged, const PdfObject& part, std::int32_t partNumber) {
  std::vector<std::string> lines;
  std::vector<std::tuple<PdfObject, std::int32_t, int>> pending;  // kid, its parent's number, depth
  PdfObject kids = merged.Entry(part, "K");
  for (auto it = kids.items.rbegin(); it != kids.items.rend(); ++it) pending.emplace_back(*it, partNumber, 0);
  while (!pending.empty() && lines.size() < 100) {
    auto [kid, parent, depth] = pending.back();
    pending.pop_back();
    PdfObject element = merged.Entry(mergetest::Dict({{"k", kid}}), "k");
    EXPECT_EQ(DictFind(element, "P")->value.refNum, parent) << "the /P of " << kid.refNum;
    std::string line = std::to_string(depth) + " " + merged.Entry(element, "S").text;
    if (const PdfDictEntry* page = DictFind(element, "Pg")) line += " " + merged.Describe(page->value);
    if (const PdfDictEntry* classes = DictFind(element, "C")) line += " " + merged.Describe(classes->value);
    if (const PdfDictEntry* id = DictFind(element, "ID")) line += " " + id->value.text;
    PdfObject below = merged.Entry(element, "K");
    for (auto it = below.items.rbegin(); it != below.items.rend(); ++it) {
      if (it->kind == PdfKind::Reference) pending.emplace_back(*it, kid.refNum, depth + 1);
    }
    for (const PdfObject& item : below.items) {
      if (item.kind == PdfKind::Number) line += " mcid" + merged.Describe(item);
      if (item.kind == PdfKind::Dictionary) {
        line += DictFind(item, "Obj") ? std::string(" objr") : " mcr" + merged.Describe(merged.Entry(item, "MCID"));
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Two tagged sources around an untagged one: one /Document with a /Part per
// tagged source, clashing roles, classes and IDs renamed in the second, and a
// parent tree in which every key of a page or annotation leads to the
// elements of that page or annotation.
TEST_F(DocumentPartsTest, TaggedSourcesShareOneStructureTree) {
  Merge({{u"a", partstest::Tagged("A", "P", "Block")}, {u"plain", partstest::Plain()},
         {u"b", partstest::Tagged("B", "Span", "Inline")}});
  EXPECT_EQ(Text(merged.Entry(merged.Entry(merged.catalog, "MarkInfo"), "Marked")), "true");
  PdfObject root = merged.Entry(merged.catalog, "StructTreeRoot");
  PdfObject document = merged.Entry(root, "K");
  EXPECT_EQ(merged.Entry(document, "S").text, "Document");
  PdfObject parts = merged.Entry(document, "K");
  ASSERT_EQ(parts.items.size(), 2u) << "the untagged source has no part";
  const std::vector<std::vector<std::string>> expected = {
      {"0 Document p2 sect", "1 P p1 /Box mcid0", "1 P p2 mcid0", "1 Note p2 mcr1 objr"},
      {"0 Document p5 sect_2", "1 P p4 /Box_2 mcid0", "1 P p5 mcid0", "1 Note_2 p5 mcr1 objr"},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    PdfObject part = ResolvedValue(merged.document, parts.items[i]);
    EXPECT_EQ(merged.Entry(part, "S").text, "Part");
    EXPECT_EQ(StructureLines(merged, part, parts.items[i].refNum), expected[i]) << i;
  }
  EXPECT_EQ(Text(merged.Entry(root, "RoleMap")), "<</Note /P /Note_2 /Span >>");
  EXPECT_EQ(Text(merged.Entry(root, "ClassMap")),
            "<</Box <</O /Layout /Placement /Block >> /Box_2 <</O /Layout /Placement /Inline >> >>");
  PdfObject ids = merged.Entry(merged.Entry(root, "IDTree"), "Names");
  ASSERT_EQ(ids.items.size(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    PdfObject sect = merged.Entry(ResolvedValue(merged.document, parts.items[i]), "K").items[0];
    EXPECT_EQ(ids.items[2 * i + 1].refNum, sect.refNum) << ids.items[2 * i].text;
  }

  // The parent tree: keys unique and below the next key; each page's entry
  // lists, at each MCID, an element of that page holding it; each
  // annotation's entry is the element referring to it.
  std::map<std::int32_t, PdfObject> entries;
  PdfObject nums = merged.Entry(merged.Entry(root, "ParentTree"), "Nums");
  for (std::size_t i = 0; i + 1 < nums.items.size(); i += 2) {
    EXPECT_TRUE(entries.emplace(TruncateTo32(nums.items[i].number), nums.items[i + 1]).second) << "key repeated";
  }
  ASSERT_FALSE(entries.empty());
  EXPECT_GT(merged.Entry(root, "ParentTreeNextKey").number, entries.rbegin()->first);
  int pagesWithKeys = 0;
  int annotationsWithKeys = 0;
  for (std::size_t p = 0; p < merged.pages.size(); ++p) {
    PdfObject page = merged.document.GetObject(merged.pages[p]);
    PdfObject key = merged.Entry(page, "StructParents");
    if (key.kind != PdfKind::Number) continue;
    ++pagesWithKeys;
    ASSERT_EQ(entries.count(TruncateTo32(key.number)), 1u) << "page " << p + 1;
    PdfObject list = ResolvedValue(merged.document, entries[TruncateTo32(key.number)]);
    for (std::size_t mcid = 0; mcid < list.items.size(); ++mcid) {
      PdfObject element = ResolvedValue(merged.document, list.items[mcid]);
      EXPECT_EQ(DictFind(element, "Pg")->value.refNum, merged.pages[p]) << "page " << p + 1 << " mcid " << mcid;
      bool holds = false;
      for (const PdfObject& kid : merged.Entry(element, "K").items) {
        const PdfObject number = kid.kind == PdfKind::Dictionary ? merged.Entry(kid, "MCID") : kid;
        holds = holds || (number.kind == PdfKind::Number && number.number == static_cast<double>(mcid));
      }
      EXPECT_TRUE(holds) << "page " << p + 1 << " mcid " << mcid;
    }
    for (const PdfObject& annotation : merged.Entry(page, "Annots").items) {
      PdfObject annotationKey = merged.Entry(ResolvedValue(merged.document, annotation), "StructParent");
      ++annotationsWithKeys;
      ASSERT_EQ(entries.count(TruncateTo32(annotationKey.number)), 1u);
      PdfObject element = ResolvedValue(merged.document, entries[TruncateTo32(annotationKey.number)]);
      EXPECT_NE(Text(merged.Entry(element, "K")).find("/Obj " + std::to_string(annotation.refNum) + " 0 R"),
                std::string::npos);
    }
  }
  EXPECT_EQ(pagesWithKeys, 4) << "the plain page has none";
  EXPECT_EQ(annotationsWithKeys, 2);
}

// A /K leading back to the root and to the element itself, an element that
// is its own parent and a parent tree listing itself: each element is
// written once, and the source's parent tree is never walked. The element
// on a page that was not merged stays, without its page and content.
TEST_F(DocumentPartsTest, HostileStructureTreesAreCut) {
  Merge({{u"a", partstest::Tagged("A", "P", "Block", true)}});
  PdfObject root = merged.Entry(merged.catalog, "StructTreeRoot");
  PdfObject part = merged.Entry(merged.Entry(root, "K"), "K").items[0];
  const std::vector<std::string> expected = {"0 Document p2 sect", "1 P p1 /Box mcid0", "1 P p2 mcid0",
                                             "1 Note p2 mcr1 objr", "1 P", "1 Span p2"};
  EXPECT_EQ(StructureLines(merged, ResolvedValue(merged.document, part), part.refNum), expected);
  EXPECT_EQ(merged.Entry(merged.Entry(root, "ParentTree"), "Nums").items.size(), 6u);
}

TEST(DocumentInfo, DatesAndTexts) {
  const struct {
    std::int64_t seconds;
    const char* pdf;
  } dates[] = {
      {0, "D:19700101000000Z"},
      {951782400, "D:20000229000000Z"},
      {-1, "D:19691231235959Z"},
      {253402300799, "D:99991231235959Z"},
  };
  for (const auto& d : dates) {
    DocumentInfo info;
    info.created = DocumentDateUtc(d.seconds);
    EXPECT_EQ(DictFind(InfoDictionary(info), "CreationDate")->value.text, d.pdf) << d.seconds;
  }
  DocumentInfo info;
  info.title = u"<报告> & 附件";
  info.created = DocumentDateUtc(1704164645);  // 2024-01-02 03:04:05
  info.created.utc = false;
  info.created.offsetMinutes = 8 * 60;
  info.modified = info.created;
  info.modified.offsetMinutes = -(5 * 60 + 30);
  const PdfObject dictionary = InfoDictionary(info);
  EXPECT_EQ(DictFind(dictionary, "CreationDate")->value.text, "D:20240102030405+08'00'");
  EXPECT_EQ(DictFind(dictionary, "ModDate")->value.text, "D:20240102030405-05'30'");
  const std::string xmp(MetadataStream(info).streamData.view());
  EXPECT_NE(xmp.find("&lt;报告&gt; &amp; 附件</rdf:li>"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<xmp:CreateDate>2024-01-02T03:04:05+08:00</xmp:CreateDate>"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("<xmp:ModifyDate>2024-01-02T03:04:05-05:30</xmp:ModifyDate>"), std::string::npos) << xmp;
}

// Without a usable SOURCE_DATE_EPOCH the date is now, in local time.
TEST(DocumentInfo, EpochFromTheEnvironment) {
  SetTestEnv("SOURCE_DATE_EPOCH", "86400");
  EXPECT_EQ(DictFind(InfoDictionary(NewDocumentInfo(u"x")), "ModDate")->value.text, "D:19700102000000Z");
  for (const char* unusable : {"soon", "1e9", "99999999999999"}) {
    SetTestEnv("SOURCE_DATE_EPOCH", unusable);
    const DocumentDate now = DocumentDateNow();
    EXPECT_FALSE(now.utc) << unusable;
    EXPECT_GE(now.year, 2024) << unusable;
  }
  SetTestEnv("SOURCE_DATE_EPOCH", "1700000000");  // the tests' own, for those after
}

}  // namespace
