// Merges real files from other producers (LibreOffice, qpdf with object and
// cross-reference streams, img2pdf, mutool) and checks every result with
// qpdf --check, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "e2e_shell.h"
#include "pdf/merge/merge_pdf_files.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

using e2e::ExpectSound;
using e2e::Q;
using e2e::Ran;
using e2e::Shell;

// Returns -1 when pdfinfo fails or prints no page line, which cannot be mistaken for a real count.
int PageCount(const std::u16string& pdf) {
  Ran r = Shell("pdfinfo " + Q(pdf));
  // The leading newline ties the match to the start of a line. The newline and "Pages:" are 7
  // characters, so the search for the number starts at + 7, skips the padding, and atoi stops at
  // the line's end.
  std::size_t at = r.output.find("\nPages:");
  if (r.status != 0 || at == std::string::npos) return -1;
  at = r.output.find_first_not_of(' ', at + 7);
  return std::atoi(r.output.c_str() + at);
}

// Outline titles in order, as qpdf reads them.
std::vector<std::string> OutlineTitles(const std::u16string& pdf) {
  Ran r = Shell("qpdf --json=2 --json-key=outlines " + Q(pdf));
  std::vector<std::string> titles;
  const std::string key = "\"title\": \"";
  // Each round moves from the key to the first character of the title and cuts at the next quote.
  // JSON escapes are not decoded, so titles compared this way must contain no quotes or
  // backslashes.
  for (std::size_t at = r.output.find(key); at != std::string::npos; at = r.output.find(key, at)) {
    at += key.size();
    std::size_t end = r.output.find('"', at);
    titles.push_back(r.output.substr(at, end - at));
  }
  return titles;
}

// The inputs are made once: LibreOffice takes seconds per document.
class MergeE2e : public ::testing::Test {
 protected:
  // The steps build on each other and must keep their order: letter.pdf feeds objstm.pdf, and
  // photo.pdf with created.pdf feed combo.pdf, which becomes linear.pdf. The words "writerword"
  // and "mutoolword" are markers the tests later look for in the merged text.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const TempDir& d = *dir_;
    std::string text;
    for (int i = 0; i < 120; ++i) text += "第一份文件 line " + std::to_string(i) + " writerword\n";
    ASSERT_TRUE(platform::WriteWholeFile(d / u"letter.txt", text));
    // A profile of its own, so no other LibreOffice of this machine interferes.
    Ran office = Shell("cd " + Q(d.path()) + " && soffice -env:UserInstallation=file://" +
                     Utf16ToUtf8(d.path()) + "lo-profile --headless --convert-to pdf letter.txt");
    ASSERT_EQ(office.status, 0) << office.output;
    // A zero exit status alone does not prove that the PDF was written.
    ASSERT_TRUE(platform::PathExists(d / u"letter.pdf")) << office.output;

    // The same pages as letter.pdf, but with objects packed into object streams, which also calls
    // for a cross-reference stream instead of a classic table.
    Ran objstm = Shell("qpdf --object-streams=generate " + Q(d / u"letter.pdf") + " " + Q(d / u"objstm.pdf"));
    ASSERT_EQ(objstm.status, 0) << objstm.output;

    // One JPEG and one PNG, each on a page of its own; the recovery test counts on these two
    // pages.
    Ran image = Shell("convert -size 300x200 gradient:red-blue -quality 80 " + Q(d / u"photo.jpg") +
                    " && convert -size 120x90 plasma:fractal " + Q(d / u"chart.png") + " && img2pdf -o " +
                    Q(d / u"photo.pdf") + " " + Q(d / u"photo.jpg") + " " + Q(d / u"chart.png"));
    ASSERT_EQ(image.status, 0) << image.output;

    ASSERT_TRUE(platform::WriteWholeFile(d / u"page.txt",
                                         "%%MediaBox 0 0 300 300\n%%Font F1 Helvetica\n"
                                         "BT /F1 24 Tf 40 200 Td (mutoolword) Tj ET\n"));
    Ran create = Shell("mutool create -o " + Q(d / u"created.pdf") + " " + Q(d / u"page.txt"));
    ASSERT_EQ(create.status, 0) << create.output;

    Ran linear = Shell("qpdf --empty --pages " + Q(d / u"photo.pdf") + " " + Q(d / u"created.pdf") + " -- " +
                     Q(d / u"combo.pdf") + " && qpdf --linearize " + Q(d / u"combo.pdf") + " " +
                     Q(d / u"linear.pdf"));
    ASSERT_EQ(linear.status, 0) << linear.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Shared by all tests of the suite, so a test must leave the inputs unchanged and write its
  // results under names of its own.
  static TempDir* dir_;
};

TempDir* MergeE2e::dir_ = nullptr;

TEST_F(MergeE2e, EveryProducerMergesIntoOneSoundFile) {
  const TempDir& d = *dir_;
  const std::vector<std::u16string> inputs = {d / u"letter.pdf", d / u"objstm.pdf", d / u"photo.pdf",
                                              d / u"created.pdf", d / u"linear.pdf"};
  int expectedPages = 0;
  for (const std::u16string& in : inputs) {
    int pages = PageCount(in);
    ASSERT_GT(pages, 0) << Utf16ToUtf8(in);
    expectedPages += pages;
  }
  std::u16string out = d / u"合并 结果_合并.pdf";
  MergeResult result;
  // Four names for five inputs: the empty second one and the absent fifth one fall back to the
  // file names, giving the bookmarks "objstm" and "linear" checked below.
  ASSERT_EQ(MergePdfFiles(inputs, {u"信函", u"", u"照片", u"created"}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, expectedPages);
  EXPECT_EQ(result.bookmarkCount, 5);
  EXPECT_EQ(result.mergedSources, inputs);
  EXPECT_TRUE(result.diagnostics.empty()) << Utf16ToUtf8(result.diagnostics.empty() ? u"" : result.diagnostics[0]);

  ExpectSound(out);
  EXPECT_EQ(PageCount(out), expectedPages);
  EXPECT_EQ(OutlineTitles(out), (std::vector<std::string>{"信函", "objstm", "照片", "created", "linear"}));
  Ran text = Shell("pdftotext " + Q(out) + " -");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.output.find("writerword"), std::string::npos);
  EXPECT_NE(text.output.find("mutoolword"), std::string::npos);
}

TEST_F(MergeE2e, DamagedCrossReferenceIsRecovered) {
  const TempDir& d = *dir_;
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(d / u"letter.pdf", bytes), platform::ReadStatus::Ok);
  // Point every in-use entry of the classic table 5 bytes past its object.
  std::size_t table = bytes.rfind("\nxref\n");
  ASSERT_NE(table, std::string::npos) << "LibreOffice writes a classic table";
  std::string head = bytes.substr(0, table);
  std::string tail = bytes.substr(table);
  // Entries are "oooooooooo ggggg n" lines of 20 bytes.
  for (std::size_t at = tail.find(" n \n"); at != std::string::npos; at = tail.find(" n \n", at + 1)) {
    // Ten offset digits, a space and five generation digits make 16 characters before " n \n", so
    // a match nearer the start than that has no whole entry before it and the subtraction would
    // wrap around. Free entries end in "f" and are not matched.
    if (at < 16) continue;
    std::size_t start = at - 16;
    long long offset = std::stoll(tail.substr(start, 10));
    char line[16];
    // Padding to ten digits keeps the entry's length: 0000000015 becomes 0000000020. Nothing in
    // the file moves, so startxref still points at the table and only the object offsets are
    // wrong.
    std::snprintf(line, sizeof line, "%010lld", offset + 5);
    tail.replace(start, 10, line);
  }
  std::string damaged = tail;
  std::u16string broken = d / u"broken.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(broken, head + damaged));

  std::u16string out = d / u"repaired.pdf";
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({broken, d / u"photo.pdf"}, {}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, PageCount(d / u"letter.pdf") + 2);
  bool rebuilt = false;
  // Only the start of the message, up to the path and a space, is compared; the detail after it is
  // left open.
  for (const std::u16string& line : result.diagnostics) {
    // The first object read shows the offsets wrong: the table is rebuilt there.
    if (line.rfind(u"[PdfMerger] 对象头与xref不符，已扫描重建: " + broken + u" ", 0) == 0) rebuilt = true;
  }
  EXPECT_TRUE(rebuilt);
  ExpectSound(out);
  EXPECT_EQ(PageCount(out), result.pageCount);
  // With no names given at all, both bookmarks come from the file names.
  EXPECT_EQ(OutlineTitles(out), (std::vector<std::string>{"broken", "photo"}));
  EXPECT_NE(Shell("pdftotext " + Q(out) + " -").output.find("writerword"), std::string::npos);
}

TEST_F(MergeE2e, SkippedSourcesAndAnUnwritableTarget) {
  const TempDir& d = *dir_;
  // Has a PDF header but no startxref, so the merge skips it with a diagnostic and still succeeds
  // with the other source.
  ASSERT_TRUE(platform::WriteWholeFile(d / u"fake.pdf", "%PDF-1.4 but nothing else follows here"));
  std::u16string out = d / u"partial.pdf";
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({d / u"fake.pdf", d / u"created.pdf"}, {}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.mergedSources, std::vector<std::u16string>{d / u"created.pdf"});
  ASSERT_EQ(result.diagnostics.size(), 1u);
  EXPECT_EQ(result.diagnostics[0], u"[PdfMerger] 跳过无法解析的文件: " + (d / u"fake.pdf") + u" (找不到 startxref)\n");
  ExpectSound(out);
  EXPECT_EQ(OutlineTitles(out), std::vector<std::string>{"created"});

  // The folder "missing" is not created, and created.pdf has just merged without trouble, so the
  // failure comes from the target and not from the source.
  EXPECT_EQ(MergePdfFiles({d / u"created.pdf"}, {}, d / u"missing/out.pdf", result), MergeStatus::WriteFailed);
}

}  // namespace
