// ConvertFileToPdf end to end: images through the real image converter,
// office files through a scripted automation server.
#include <gtest/gtest.h>

#include "base/text.h"
#include "convert/convert_file.h"
#include "office_fake_automation.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// Picks the log lines that start with "create ", in their order; rfind from position 0 is a prefix
// test. Comparing the result with a one-element vector checks both which application was started
// and that it was the only one.
std::vector<std::string> Creations(const fake::Server& server) {
  std::vector<std::string> lines;
  for (const std::string& line : server.log) {
    if (line.rfind("create ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(DispatchConvert, OfficeFilesGoToTheirApplicationWithTheSamePaths) {
  struct Case {
    const char16_t* source;
    const char* application;
  };
  const Case cases[] = {
      {u"C:\\in\\Report.DocX", "Word.Application"}, {u"/in/notes.TXT", "Word.Application"},
      {u"/in/letter.rtf", "Word.Application"},      {u"/in/old.doc", "Word.Application"},
      {u"/in/Deck.PPTX", "PowerPoint.Application"}, {u"/in/v1.0/old.ppt", "PowerPoint.Application"},
  };
  for (const Case& c : cases) {
    // A new server for each row, so that its log holds the calls for this one file.
    fake::Server server;
    fake::ScriptWorkingOffice(server);
    // A marker text: a successful conversion must leave the caller's error string alone.
    std::u16string error = u"untouched";
    EXPECT_TRUE(ConvertFileToPdf(c.source, u"/tmp/0001.pdf", error)) << Utf16ToUtf8(c.source);
    EXPECT_EQ(error, u"untouched");
    EXPECT_EQ(Creations(server), std::vector<std::string>{std::string("create ") + c.application});
    bool opened = false;
    for (const std::string& line : server.log) {
      // Both quotes are part of the search, so the path must reach Open whole and with its
      // capitals and slashes unchanged. What follows it in the call is left open.
      if (line.find(" call Open('" + Utf16ToUtf8(c.source) + "'") != std::string::npos) opened = true;
    }
    EXPECT_TRUE(opened) << Utf16ToUtf8(c.source);
  }
}

TEST(DispatchConvert, ConverterFailuresKeepTheirOwnText) {
  fake::Server server;  // no office registered at all
  std::u16string error;
  EXPECT_FALSE(ConvertFileToPdf(u"a.docx", u"a.pdf", error));
#ifdef _WIN32
  // Windows names the missing application, so the text differs between Word and PowerPoint;
  // elsewhere both kinds of file report the same LibreOffice text.
  EXPECT_EQ(error, u"未安装 Word");
#else
  EXPECT_EQ(error, u"未安装 LibreOffice");
#endif
  // The error string still holds the Word failure here; on Windows the next check shows that it is
  // replaced, not kept or appended to.
  EXPECT_FALSE(ConvertFileToPdf(u"a.pptx", u"a.pdf", error));
#ifdef _WIN32
  EXPECT_EQ(error, u"未安装 PowerPoint");
#else
  EXPECT_EQ(error, u"未安装 LibreOffice");
#endif
}

TEST(DispatchConvert, ImagesGoToTheImageConverter) {
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  TempDir dir;
  std::u16string error = u"untouched";
  // The extension alone picks the converter: these bytes are no image, yet the failure is the
  // image converter's decode error and not the unsupported-type text.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.JPG", "this is no JPEG at all"));
  EXPECT_FALSE(ConvertFileToPdf(dir / u"in.JPG", dir / u"bad.pdf", error));
  EXPECT_EQ(error, u"无法解码图片");

  // Reset, because the failed conversion above wrote to it and the success below must be seen to
  // leave it alone.
  error = u"untouched";
  std::string jpeg;
  ASSERT_EQ(platform::ReadWholeFile(TestDataPath(u"images/rgb_none.jpg"), jpeg), platform::ReadStatus::Ok);
  // Two dots and mixed capitals, so the choice must rest on the last extension after folding.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"scan.final.Jpeg", jpeg));
  EXPECT_TRUE(ConvertFileToPdf(dir / u"scan.final.Jpeg", dir / u"ok.pdf", error)) << Utf16ToUtf8(error);
  EXPECT_EQ(error, u"untouched");
  std::string pdf;
  platform::ReadWholeFile(dir / u"ok.pdf", pdf);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find(jpeg), std::string::npos) << "the JPEG is embedded as it is";
  // Office was scripted to work, so an empty list means that neither image was sent there.
  EXPECT_TRUE(Creations(server).empty());
}

TEST(DispatchConvert, UnsupportedSourcesTouchNoConverter) {
  fake::Server server;
  fake::ScriptWorkingOffice(server);
  TempDir dir;
  // None of these files is created. The answer is still the unsupported-type text, so a name is
  // refused without the source having to exist.
  for (const char16_t* name : {u"a.pdf", u"a.PDF", u"README", u"name.", u"a.docm", u"a.jfif"}) {
    std::u16string error = u"untouched";
    EXPECT_FALSE(ConvertFileToPdf(dir / name, dir / u"out.pdf", error)) << Utf16ToUtf8(name);
    EXPECT_EQ(error, u"不支持的文件类型") << Utf16ToUtf8(name);
  }
  std::u16string error;
  // Here the known extension belongs to a folder, once with each kind of slash, and must not count
  // for the file.
  EXPECT_FALSE(ConvertFileToPdf(u"C:\\v1.docx\\readme", u"out.pdf", error));
  EXPECT_EQ(error, u"不支持的文件类型");
  EXPECT_FALSE(ConvertFileToPdf(u"/srv/pics.png/raw", u"out.pdf", error));
  EXPECT_EQ(error, u"不支持的文件类型");
  // Stricter than an empty Creations list: no logged automation call of any kind is accepted.
  EXPECT_TRUE(server.log.empty());
  EXPECT_FALSE(platform::PathExists(dir / u"out.pdf"));
}

}  // namespace
