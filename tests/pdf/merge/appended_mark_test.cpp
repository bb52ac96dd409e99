// The mark appended to a PDF another program wrote: the update reads back,
// keeps the file's pages and its own /Info entries, and passes an
// independent reader's check.
#include "pdf/merge/appended_mark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/merge/tool_mark.h"
#include "pdf/read/document.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::u16string>;

// A two-page document with an /Info of another program, its last section
// a table or a stream.
std::string OfficeLikeDocument(pdftest::XrefOptions::Kind kind) {
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The word Quarterly serves as a marker: the test searches the file for it to learn whether a
  // /Title should survive the update.
  b.AddObject(4, "<< /Title (Quarterly) /Producer (Suite 7) >>");
  pdftest::XrefOptions options;
  options.kind = kind;
  options.trailerExtra = "/Root 1 0 R /Info 4 0 R /ID [<0A0B> <0A0B>]";
  return b.Build(options);
}

TEST(AppendedMark, TheUpdateReadsBackAndKeepsTheFileWhole) {
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"table", OfficeLikeDocument(pdftest::XrefOptions::Kind::Classic)},
      {"stream", OfficeLikeDocument(pdftest::XrefOptions::Kind::Stream)},
      {"no /Info", pdftest::SimpleDocument(2)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string update;
    ASSERT_TRUE(ComposeMarkUpdate(c.file, {u"报告.docx"}, update));
    // The update holds just the bytes to append, so the original file stays in front unchanged and
    // its offsets remain valid.
    const std::string marked = c.file + update;
    Names names;
    EXPECT_TRUE(ParseAppendedToolMark(marked, names));
    EXPECT_EQ(names, Names{u"报告.docx"});
    EXPECT_FALSE(ParseAppendedToolMark(c.file, names)) << "the file without the update";

    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(marked));
    // None means the cross-reference data was read as written, without having to be rebuilt.
    EXPECT_EQ(doc.TableRecovery(), PdfDocument::Recovery::None);
    const PdfDictEntry* info = DictFind(doc.Trailer(), "Info");
    ASSERT_NE(info, nullptr);
    // /Info is looked up through the newest trailer. The file that came without one must have
    // gained it from the update.
    const PdfObject infoDict = doc.GetObject(info->value.refNum);
    const PdfDictEntry* producer = DictFind(infoDict, "Producer");
    ASSERT_NE(producer, nullptr);
    // FE FF is the byte order mark that makes a PDF text string UTF-16.
    EXPECT_EQ(producer->value.text.substr(0, 2), "\xFE\xFF");
    EXPECT_NE(DictFind(infoDict, "TolvexSources"), nullptr);
    // A title must be there exactly when the input had one: it is neither lost nor made up.
    EXPECT_EQ(DictFind(infoDict, "Title") != nullptr, c.file.find("Quarterly") != std::string::npos);
    EXPECT_EQ(DictFind(doc.GetObject(1), "Pages")->value.refNum, 2);

    // The case's first letter names the file, giving m-t, m-s and m-n; a new case needs a
    // different first letter to get a file of its own.
    const std::u16string path = dir / (std::u16string(u"m-") + static_cast<char16_t>(c.what[0]) + u".pdf");
    ASSERT_TRUE(platform::WriteWholeFile(path, c.file));
    ASSERT_TRUE(AppendToolMark(path, {u"报告.docx"}));
    ASSERT_TRUE(ReadToolMark(path, names));
    EXPECT_EQ(names, Names{u"报告.docx"});
#ifndef _WIN32
    // qpdf exits with 0 when it finds neither errors nor warnings, so a mere warning fails the
    // test too.
    RunResult check = RunProgram(u"/usr/bin/qpdf", {u"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
#endif
  }

  // A file that is no plain, intact PDF is left as it is.
  std::string damaged = pdftest::SimpleDocument(1);
  // The replacement is as long as the keyword, so no offset moves and the missing keyword is the
  // only damage.
  ASSERT_TRUE(pdftest::ReplaceLast(damaged, "startxref", "startxrex"));
  std::string update;
  for (const std::string& refused : {std::string("not a PDF"), damaged,
                                     pdftest::SimpleDocument(1, {.trailerExtra = "/Encrypt << /Filter /Standard >>"})})
    EXPECT_FALSE(ComposeMarkUpdate(refused, {u"a.docx"}, update)) << refused.substr(0, 40);
  // One string is passed to all the refused calls, so this shows that none of them wrote to it.
  EXPECT_TRUE(update.empty());
}

}  // namespace
