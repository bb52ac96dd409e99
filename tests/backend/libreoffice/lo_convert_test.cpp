// Real conversions: these start LibreOffice, about a second or two each, so
// every case is one that shows something of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "base/path.h"
#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "pdf/merge/tool_mark.h"
#include "support/process.h"

extern char** environ;

namespace {

using Converter = std::function<bool(const std::u16string&, const std::u16string&, std::u16string&)>;

struct Fixture {
  const char16_t* file;
  bool presentation;
  const char* marker;
};

class LibreOfficeFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(LibreOfficeFixtures, ConvertToPdfWithTheirText) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::u16string source = dir / PathFileName(f.file);
  ASSERT_TRUE(CopyTo(TestDataPath(std::u16string(u"office/") + f.file), source));
  const std::u16string destination = dir / u"结果.pdf";
  std::u16string error = u"untouched";
  bool ok = f.presentation ? ConvertPowerPointToPdf(source, destination, error)
                           : ConvertWordToPdf(source, destination, error);
  ASSERT_TRUE(ok) << Utf16ToUtf8(error);
  EXPECT_EQ(error, u"untouched");
  const std::string text = PdfText(destination);
  EXPECT_NE(text.find(f.marker), std::string::npos) << text;
  EXPECT_TRUE(platform::PathExists(source)) << "the source must stay";
  // The suite's file carries the program's mark, and stays sound for another reader.
  std::vector<std::u16string> names;
  ASSERT_TRUE(ReadToolMark(destination, names));
  EXPECT_EQ(names, std::vector<std::u16string>{PathFileName(f.file)});
  RunResult check = RunProgram(u"/usr/bin/qpdf", {u"--check", destination});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    LibreOffice, LibreOfficeFixtures,
    ::testing::Values(Fixture{u"plain.txt", false, "中文文本测试"}, Fixture{u"rich.rtf", false, "richtext marker"},
                      Fixture{u"document.docx", false, "docxformat marker"},
                      Fixture{u"document.doc", false, "docformat marker"},
                      Fixture{u"slides.pptx", true, "pptxformat marker"},
                      Fixture{u"slides.ppt", true, "pptformat marker"}),
    [](const auto& info) {
      std::string name = Utf16ToUtf8(info.param.file);
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST(LibreOffice, FilesItCannotOpenGiveTheExportFailedText) {
  TempDir dir;
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(TestDataPath(u"office/broken.docx"), dir / u"a.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  EXPECT_FALSE(ConvertPowerPointToPdf(TestDataPath(u"office/broken.pptx"), dir / u"b.pdf", error));
  EXPECT_EQ(error, u"PowerPoint 导出PDF失败");
  error.clear();
  EXPECT_FALSE(ConvertWordToPdf(dir / u"missing.docx", dir / u"c.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  EXPECT_FALSE(platform::PathExists(dir / u"a.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"b.pdf"));
}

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
  const std::u16string source = PathJoin(folder, u"-报告 \"引号\" 'x'; $(touch pwned) --help.docx");
  ASSERT_TRUE(CopyTo(TestDataPath(u"office/document.docx"), source));
  const std::u16string destination = PathJoin(folder, u"--convert-to 结果;.pdf");
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(source, destination, error)) << Utf16ToUtf8(error);
  EXPECT_NE(PdfText(destination).find("docxformat marker"), std::string::npos);
  EXPECT_FALSE(platform::PathExists(u"pwned"));
  EXPECT_FALSE(platform::PathExists(dir / u"pwned"));
}

// A LibreOffice of the user's, running with its own profile, neither takes
// the conversion over nor blocks it.
TEST(LibreOffice, RunningLibreOfficeOfAnotherProfileDoesNotInterfere) {
  TempDir dir;
  const std::string profile = Utf16ToUtf8(dir / u"user-profile");
  const std::string env = "-env:UserInstallation=file://" + profile;
  std::vector<char*> argv = {const_cast<char*>("soffice"), const_cast<char*>(env.c_str()),
                             const_cast<char*>("--headless"), const_cast<char*>("--norestore"), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  pid_t pid;
  ASSERT_EQ(posix_spawnp(&pid, "soffice", nullptr, &attr, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attr);
  // Wait until it has made its profile and holds it.
  for (int i = 0; i < 200 && !platform::PathExists(Utf8ToUtf16(profile + "/.lock")); ++i) usleep(50000);
  const bool userOfficeRan = platform::PathExists(Utf8ToUtf16(profile + "/.lock"));

  std::u16string error;
  bool ok = ConvertWordToPdf(TestDataPath(u"office/document.docx"), dir / u"out.pdf", error);
  bool userOfficeStillRuns = waitpid(pid, nullptr, WNOHANG) == 0;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);

  EXPECT_TRUE(userOfficeRan);
  ASSERT_TRUE(ok) << Utf16ToUtf8(error);
  EXPECT_TRUE(userOfficeStillRuns);
  EXPECT_NE(PdfText(dir / u"out.pdf").find("docxformat marker"), std::string::npos);
}

}  // namespace
