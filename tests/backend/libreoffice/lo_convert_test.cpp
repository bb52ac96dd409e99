// Real conversions: these start LibreOffice, about a second or two each, so
// every case is one that shows something of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "base/path.h"
#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "pdf/merge/document_parts_fixtures.h"
#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/tool_mark.h"
#include "platform/libreoffice/warm_office.h"
#include "support/process.h"

// POSIX leaves declaring environ to the program. It is handed to posix_spawnp further down, so the
// office started there inherits the test's environment.
extern char** environ;

namespace {

using Converter = std::function<bool(const std::u16string&, const std::u16string&, std::u16string&)>;

struct Fixture {
  const char16_t* file;
  Converter convert;
  const char* marker;
  // The name the file is converted under when not its own: WPS Office
  // writes the binary Word, Excel and PowerPoint formats under names of its own.
  const char16_t* as = nullptr;
  const char* secondMarker = nullptr;  // a second sheet's text
  int pages = 1;                        // at least
};

class LibreOfficeFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(LibreOfficeFixtures, ConvertToPdfWithTheirText) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::u16string source = dir / (f.as ? f.as : PathFileName(f.file));
  ASSERT_TRUE(CopyTo(TestDataPath(std::u16string(u"office/") + f.file), source));
  const std::u16string destination = dir / u"结果.pdf";
  std::u16string error = u"untouched";
  ASSERT_TRUE(f.convert(source, destination, error)) << Utf16ToUtf8(error);
  EXPECT_EQ(error, u"untouched");
  const std::string text = PdfText(destination);
  EXPECT_NE(text.find(f.marker), std::string::npos) << text;
  if (f.secondMarker) {
    EXPECT_NE(text.find(f.secondMarker), std::string::npos) << text;
  }
  // pdftotext ends every page with a form feed.
  EXPECT_GE(std::count(text.begin(), text.end(), '\f'), f.pages) << text;
  EXPECT_TRUE(platform::PathExists(source)) << "the source must stay";
  // The suite's file carries the program's mark, and stays sound for another reader.
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadToolMark(destination, names));
  EXPECT_EQ(names, std::vector<std::u16string>{PathFileName(source)});
  RunResult check = RunProgram(u"/usr/bin/qpdf", {u"--check", destination});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    LibreOffice, LibreOfficeFixtures,
    ::testing::Values(Fixture{u"plain.txt", &ConvertWordToPdf, "中文文本测试"},
                      Fixture{u"rich.rtf", &ConvertWordToPdf, "richtext marker"},
                      Fixture{u"document.docx", &ConvertWordToPdf, "docxformat marker"},
                      Fixture{u"document.doc", &ConvertWordToPdf, "docformat marker"},
                      Fixture{u"slides.pptx", &ConvertPowerPointToPdf, "pptxformat marker"},
                      Fixture{u"slides.ppt", &ConvertPowerPointToPdf, "pptformat marker"},
                      // every sheet, each on its own page
                      Fixture{u"book.xlsx", &ConvertExcelToPdf, "xlsxformat marker", nullptr, "secondsheet marker", 2},
                      Fixture{u"book.xls", &ConvertExcelToPdf, "xlsformat marker", nullptr, "secondsheet marker", 2},
                      // CSV in UTF-8 and in the GBK that Excel writes on Chinese Windows
                      Fixture{u"table.csv", &ConvertExcelToPdf, "csvformat marker", nullptr, "中文表格"},
                      Fixture{u"table_gbk.csv", &ConvertExcelToPdf, "gbkcsv marker", nullptr, "中文表格"},
                      Fixture{u"document.doc", &ConvertWordToPdf, "docformat marker", u"文档.wps"},
                      Fixture{u"book.xls", &ConvertExcelToPdf, "xlsformat marker", u"表格.et", "secondsheet marker", 2},
                      Fixture{u"slides.ppt", &ConvertPowerPointToPdf, "pptformat marker", u"演示.dps"}),
    [](const auto& info) {
      std::string name = Utf16ToUtf8(info.param.as ? PathExtensionLower(info.param.as) : info.param.file);
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return (info.param.as ? "as" : "") + name;
    });

// The one-run road reads a CSV file with the same options as the kept office.
TEST(LibreOffice, CsvKeepsItsCharacterSetWithoutTheKeptOffice) {
  platform::libreoffice::SetWarmOfficeEnabledForTesting(false);
  TempDir dir;
  std::u16string error;
  const bool ok = ConvertExcelToPdf(TestDataPath(u"office/table_gbk.csv"), dir / u"gbk.pdf", error);
  platform::libreoffice::SetWarmOfficeEnabledForTesting(true);
  ASSERT_TRUE(ok) << Utf16ToUtf8(error);
  EXPECT_NE(PdfText(dir / u"gbk.pdf").find("中文表格"), std::string::npos) << PdfText(dir / u"gbk.pdf");
}

// A Word file comes out tagged with a bookmark per heading, and a merge
// keeps them under the file's own; the slides of a presentation come out
// tagged with a bookmark each.
TEST(LibreOffice, HeadingsBecomeBookmarksThatAMergeKeeps) {
  TempDir dir;
  const std::u16string word = dir / u"标题.docx";
  ASSERT_TRUE(CopyTo(TestDataPath(u"office/headings.docx"), word));
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(word, dir / u"标题.pdf", error)) << Utf16ToUtf8(error);
  const std::u16string slides = dir / u"slides.pptx";
  ASSERT_TRUE(CopyTo(TestDataPath(u"office/slides.pptx"), slides));
  ASSERT_TRUE(ConvertPowerPointToPdf(slides, dir / u"slides.pdf", error)) << Utf16ToUtf8(error);
  for (const char16_t* name : {u"标题.pdf", u"slides.pdf"}) {
    partstest::Merged converted;
    ASSERT_TRUE(converted.Open(ReadFileBytes(dir / name)));
    EXPECT_EQ(converted.Entry(converted.catalog, "StructTreeRoot").kind, PdfKind::Dictionary) << "tagged";
  }
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({dir / u"标题.pdf", dir / u"slides.pdf"}, {}, dir / u"合并.pdf", result), MergeStatus::Ok);
  partstest::Merged merged;
  ASSERT_TRUE(merged.Open(ReadFileBytes(dir / u"合并.pdf")));
  std::vector<std::string> outline = merged.Outline();
  for (std::string& line : outline) line = line.substr(0, line.find(" p"));  // without the view
  const std::vector<std::string> expected = {
      "0 标题 3", "1 Tolvex headings marker 1", "2 Section one 0", "1 Chapter two 0",
      "0 slides 2", "1 Slide 1 0", "1 Slide 2 0",
  };
  EXPECT_EQ(outline, expected);
}

TEST(LibreOffice, FilesItCannotOpenGiveTheExportFailedText) {
  TempDir dir;
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(TestDataPath(u"office/broken.docx"), dir / u"a.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  EXPECT_FALSE(ConvertPowerPointToPdf(TestDataPath(u"office/broken.pptx"), dir / u"b.pdf", error));
  EXPECT_EQ(error, u"PowerPoint 导出PDF失败");
  // The PowerPoint text is still in here; clearing it makes the next check depend on what the
  // missing file alone produces.
  error.clear();
  EXPECT_FALSE(ConvertWordToPdf(dir / u"missing.docx", dir / u"c.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  // A failed conversion must not leave a partial PDF under the destination name.
  EXPECT_FALSE(platform::PathExists(dir / u"a.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"b.pdf"));
}

// The failure has to come with the old bytes intact, so the content is read back instead of only
// checking that the file exists.
TEST(LibreOffice, ExistingDestinationIsNeverReplaced) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"taken.pdf", "user data"));
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(TestDataPath(u"office/plain.txt"), dir / u"taken.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  std::string data;
  platform::ReadWholeFile(dir / u"taken.pdf", data);
  EXPECT_EQ(data, "user data");
}

// Quotes, spaces, a leading dash, a semicolon, a command substitution and
// Chinese, in the source's name and the destination's folder.
TEST(LibreOffice, AwkwardNamesConvert) {
  TempDir dir;
  const std::u16string folder = dir / u"-输出 'a' \"b\"";
  ASSERT_TRUE(platform::CreateFolder(folder));
  // If a shell ever saw this name, the command substitution would create a file called pwned; the
  // leading dash and --help would matter to an option parser given the bare name.
  const std::u16string source = PathJoin(folder, u"-报告 \"引号\" 'x'; $(touch pwned) --help.docx");
  ASSERT_TRUE(CopyTo(TestDataPath(u"office/document.docx"), source));
  const std::u16string destination = PathJoin(folder, u"--convert-to 结果;.pdf");
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(source, destination, error)) << Utf16ToUtf8(error);
  EXPECT_NE(PdfText(destination).find("docxformat marker"), std::string::npos);
  // A relative path, so this looks in the test's working directory, where a command run by a shell
  // would leave the file; the next line looks in the temporary folder.
  EXPECT_FALSE(platform::PathExists(u"pwned"));
  EXPECT_FALSE(platform::PathExists(dir / u"pwned"));
}

// A LibreOffice of the user's, running with its own profile, neither takes
// the conversion over nor blocks it.
TEST(LibreOffice, RunningLibreOfficeOfAnotherProfileDoesNotInterfere) {
  TempDir dir;
  const std::string profile = Utf16ToUtf8(dir / u"user-profile");
  // Kept in a named string because argv only points into it, and it must live until the spawn call
  // is done.
  const std::string env = "-env:UserInstallation=file://" + profile;
  std::vector<char*> argv = {const_cast<char*>("soffice"), const_cast<char*>(env.c_str()),
                             const_cast<char*>("--headless"), const_cast<char*>("--norestore"), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 makes the child the leader of a new process group whose id is its own pid. The kill
  // below relies on this to reach processes that soffice starts itself.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, "soffice", nullptr, &attr, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attr);
  // Wait until it has made its profile and holds it.
  for (int i = 0; i < 200 && !platform::PathExists(Utf8ToUtf16(profile + "/.lock")); ++i) usleep(50000);
  // False if the lock did not appear within about ten seconds (200 waits of 50 ms). It is only
  // recorded here and checked after the process is gone, so a failure cannot leave an office
  // running.
  const bool userOfficeRan = platform::PathExists(Utf8ToUtf16(profile + "/.lock"));

  std::u16string error;
  bool ok = ConvertWordToPdf(TestDataPath(u"office/document.docx"), dir / u"out.pdf", error);
  // With WNOHANG, waitpid returns 0 while the child is still alive, and its pid once it has
  // exited.
  bool userOfficeStillRuns = waitpid(pid, nullptr, WNOHANG) == 0;
  // A negative pid signals the whole group, not only the process that was spawned; the blocking
  // waitpid after it collects the child.
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  EXPECT_TRUE(userOfficeRan);
  ASSERT_TRUE(ok) << Utf16ToUtf8(error);
  EXPECT_TRUE(userOfficeStillRuns);
  EXPECT_NE(PdfText(dir / u"out.pdf").find("docxformat marker"), std::string::npos);
}

}  // namespace
