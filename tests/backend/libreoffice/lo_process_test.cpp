// The backend's process and folder handling, against a stand-in soffice
// script found first on PATH: the command line it gets, what counts as
// success, the time limit, and the private folders.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/path.h"
#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "platform/office_limit.h"
#include "platform/libreoffice/soffice.h"
#include "platform/libreoffice/warm_office.h"

namespace {

// Logs its arguments, one a line, then acts as FAKE_SOFFICE_MODE says.
constexpr char kFakeSoffice[] = R"SH(#!/bin/sh
log="$FAKE_SOFFICE_DIR/args.log"
: >"$log"
for a in "$@"; do printf '%s\n' "$a" >>"$log"; done
outdir=""; last=""; profile=""; prev=""
for a in "$@"; do
  [ "$prev" = "--outdir" ] && outdir="$a"
  case "$a" in -env:UserInstallation=file://*) profile="${a#-env:UserInstallation=file://}";; esac
  prev="$a"; last="$a"
done
[ -d "$profile" ] && echo "profile-exists" >>"$log"
name="$(basename "$last")"; pdf="$outdir/${name%.*}.pdf"
case "$FAKE_SOFFICE_MODE" in
  pdf) printf '%%PDF-1.4 stand-in\n' >"$pdf"; exit 0;;
  exit1) printf '%%PDF-1.4 stand-in\n' >"$pdf"; exit 1;;
  empty) : >"$pdf"; exit 0;;
  notpdf) printf 'hello\n' >"$pdf"; exit 0;;
  none) exit 0;;
  hang) sleep 60 & echo "$$ $!" >"$FAKE_SOFFICE_DIR/pids"; wait; exit 0;;
esac
exit 2
)SH";

// Splits at each newline. The newline that ends the last line adds no empty entry, while an empty
// line inside the text is kept: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes size() and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Reads the state letter from /proc/PID/stat, whose form is "42 (name) Z ...". The name may itself
// hold spaces or parentheses, so the last ')' is sought and the letter stands two characters after
// it. A process already gone has no such file, and the empty text gives false.
bool IsZombie(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

class StandInSoffice : public StandInSofficeTest {
 protected:
  StandInSoffice() : StandInSofficeTest(kFakeSoffice) {}
  void TearDown() override { StandInSofficeTest::TearDown(); }

  // The script empties its log at every start, so these are the arguments of the latest run only,
  // followed by "profile-exists" if the profile folder was there when it started.
  std::vector<std::string> Args() {
    std::string log;
    platform::ReadWholeFile(fakeDir / u"args.log", log);
    return Lines(log);
  }
};

TEST_F(StandInSoffice, CommandLineIsAFixedVectorWithAPrivateProfile) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  const std::u16string source = work / u"-x \"q\" 'y'; 中文.docx";
  ASSERT_TRUE(platform::WriteNewFile(source, "content"));
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(source, work / u"out.pdf", error)) << Utf16ToUtf8(error);
  std::string pdf;
  platform::ReadWholeFile(work / u"out.pdf", pdf);
  EXPECT_EQ(pdf, "%PDF-1.4 stand-in\n");

  std::vector<std::string> args = Args();
  // Eight arguments and the script's own "profile-exists" line; the ASSERT keeps the indexing
  // below within bounds.
  ASSERT_GE(args.size(), 9u) << ::testing::PrintToString(args);
  const std::string tmpUrl = "-env:UserInstallation=file://" + Utf16ToUtf8(tmp.path());
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(args[0].rfind(tmpUrl, 0), 0u) << args[0];
  EXPECT_EQ(args[0].substr(args[0].size() - 8), "/profile");
  // Takes entries 1 to 5. Entry 6, the value of --outdir, is a folder that differs from run to run
  // and is left out.
  const std::vector<std::string> middle(args.begin() + 1, args.begin() + 6);
  // Word's bookmarks for headings and structure tags, as the export filter's settings.
  const std::string filter =
      "pdf:writer_pdf_Export:{\"ExportBookmarks\":{\"type\":\"boolean\",\"value\":\"true\"},"
      "\"UseTaggedPDF\":{\"type\":\"boolean\",\"value\":\"true\"}}";
  EXPECT_EQ(middle, (std::vector<std::string>{"--headless", "--norestore", "--convert-to", filter, "--outdir"}));
  // An absolute path cannot be read as an option, though the user's file name begins with a dash.
  EXPECT_EQ(args[7].substr(0, 1), "/");
  EXPECT_EQ(args[7].substr(args[7].size() - 8), "/in.docx") << "the user's name never reaches soffice";
  EXPECT_EQ(args[8], "profile-exists");
  ExpectNothingLeft();
  EXPECT_TRUE(platform::PathExists(source));
}

TEST_F(StandInSoffice, PresentationsUseImpressExport) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  ASSERT_TRUE(platform::WriteNewFile(work / u"s.PPT", "content"));
  std::u16string error;
  ASSERT_TRUE(ConvertPowerPointToPdf(work / u"s.PPT", work / u"out.pdf", error));
  std::vector<std::string> args = Args();
  ASSERT_GE(args.size(), 8u);
  // The value after --convert-to, compared as text, so the order of the two settings counts; it is
  // the reverse of Word's.
  EXPECT_EQ(args[4],
            "pdf:impress_pdf_Export:{\"UseTaggedPDF\":{\"type\":\"boolean\",\"value\":\"true\"},"
            "\"ExportBookmarks\":{\"type\":\"boolean\",\"value\":\"true\"}}");
  // The extension is carried over in lower case: s.PPT arrives as in.ppt.
  EXPECT_EQ(args[7].substr(args[7].size() - 7), "/in.ppt");
  ExpectNothingLeft();
}

TEST_F(StandInSoffice, SuccessNeedsExitZeroAndANonEmptyPdf) {
  ASSERT_TRUE(platform::WriteNewFile(work / u"a.docx", "content"));
  // exit1 writes a good PDF but fails, so the exit code counts by itself; the next three exit 0
  // with an empty file, a file that is no PDF, and no file. The last name matches no case and
  // reaches the script's final exit 2.
  for (const char* m : {"exit1", "empty", "notpdf", "none", "unknown-mode-exits-2"}) {
    ScopedEnv mode("FAKE_SOFFICE_MODE", m);
    std::u16string error;
    EXPECT_FALSE(ConvertWordToPdf(work / u"a.docx", work / u"out.pdf", error)) << m;
    EXPECT_EQ(error, u"Word 导出PDF失败") << m;
    EXPECT_FALSE(platform::PathExists(work / u"out.pdf")) << m;
    ExpectNothingLeft();
  }
}

// Ended at the batch's time limit, and the failure says so with the limit.
TEST_F(StandInSoffice, AHungSofficeIsKilledWithItsHelpersAtTheTimeLimit) {
  platform::SetOfficeTimeLimitSeconds(1);
  ASSERT_TRUE(platform::WriteNewFile(work / u"a.pptx", "content"));
  std::u16string error;
  {
    // A failure that is not the limit's keeps its own text.
    ScopedEnv mode("FAKE_SOFFICE_MODE", "exit1");
    EXPECT_FALSE(ConvertPowerPointToPdf(work / u"a.pptx", work / u"out.pdf", error));
    EXPECT_EQ(error, u"PowerPoint 导出PDF失败");
  }
  ScopedEnv mode("FAKE_SOFFICE_MODE", "hang");
  // error still holds the text of the failure above, so the check below also shows that it was
  // replaced.
  EXPECT_FALSE(ConvertPowerPointToPdf(work / u"a.pptx", work / u"out.pdf", error));
  // Reset before the ASSERT below, which could leave the test early with one second still set for
  // later tests.
  platform::SetOfficeTimeLimitSeconds(0);
  EXPECT_EQ(error, u"PowerPoint 导出PDF超时（1 秒）");
  std::string pids;
  ASSERT_EQ(platform::ReadWholeFile(fakeDir / u"pids", pids), platform::ReadStatus::Ok);
  // The script wrote its own id and its helper's, as in "12 34\n"; stol stops at the newline after
  // the second.
  for (const std::string& word : {pids.substr(0, pids.find(' ')), pids.substr(pids.find(' ') + 1)}) {
    pid_t pid = static_cast<pid_t>(std::stol(word));
    // The helper, reparented, may stay a zombie until its new parent reaps it:
    // dead all the same.
    bool gone = false;
    // Waits at most 100 times 20 ms, two seconds, far less than the helper's 60-second sleep, so
    // it cannot pass by ending on its own. Signal 0 only asks whether the process exists.
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = (kill(pid, 0) != 0 && errno == ESRCH) || IsZombie(pid);
      if (!gone) usleep(20000);
    }
    EXPECT_TRUE(gone) << "process " << pid << " still runs";
  }
  ExpectNothingLeft();
}

TEST_F(StandInSoffice, UnreadableSourcesFailAtOpenWithoutRunningSoffice) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  ASSERT_TRUE(platform::CreateFolder(work / u"folder.docx"));
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(work / u"folder.docx", work / u"out.pdf", error));
  EXPECT_FALSE(ConvertWordToPdf(work / u"missing.docx", work / u"out.pdf", error));
  EXPECT_EQ(error, u"Word 导出PDF失败");
  // The script creates this log as its first act, so its absence shows that neither call started
  // it.
  EXPECT_FALSE(platform::PathExists(fakeDir / u"args.log"));
  ExpectNothingLeft();
}

TEST(LibreOfficeUrl, PercentEncodesEverythingButPlainPathCharacters) {
  // Encoding goes by UTF-8 byte, so 中 becomes three escapes. '#' and '?' would otherwise begin a
  // fragment or a query, and a bare '%' would read as an escape.
  EXPECT_EQ(platform::libreoffice::FileUrl("/tmp/a b/中#%?.x-_~"),
            "file:///tmp/a%20b/%E4%B8%AD%23%25%3F.x-_~");
}

}  // namespace
