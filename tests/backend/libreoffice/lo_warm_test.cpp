// The LibreOffice kept for a batch, with the real LibreOffice: one office
// serves every document until the batch ends, each document still succeeds
// or fails on its own, and an office that crashed, hung or lost its folder is
// replaced by a fresh one for the next document.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "platform/automation.h"
#include "platform/fs.h"
#include "platform/libreoffice/soffice.h"
#include "platform/libreoffice/warm_office.h"

namespace {

namespace lo = platform::libreoffice;

// Killed processes linger until their parent reaps them: give them a moment.
bool GroupIsGone(int pid) {
  for (int i = 0; i < 250; ++i) {
    if (::kill(-pid, 0) == -1 && errno == ESRCH) return true;
    ::usleep(20 * 1000);
  }
  return false;
}

class WarmOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(lo::FindOfficeBridge().empty()) << "office_bridge.py is not beside the test";
    platform::EndKeptApplications();
  }
  void TearDown() override {
    lo::SetConversionTimeoutMsForTesting(0);
    platform::EndKeptApplications();
    // However each office of this test ended, its pipe's socket went with it.
    const std::u16string ours = u"OSL_PIPE_" + Utf8ToUtf16(std::to_string(::getuid())) + u"_tolvex_" +
                                Utf8ToUtf16(std::to_string(::getpid())) + u"_";
    for (const platform::FolderEntry& e : platform::ListFolder(u"/tmp/", u""))
      EXPECT_NE(e.name.rfind(ours, 0), 0u) << "left behind: " << Utf16ToUtf8(e.name);
    // And so did the office's own socket.
    for (const std::string& socket : officeSockets)
      EXPECT_FALSE(platform::PathExists(Utf8ToUtf16(socket))) << "left behind: " << socket;
  }
  // The kept office's pid, once its own socket (the one of its profile, named
  // from the bridge's command line) is there; it is checked gone at the end.
  int OfficePid() {
    const int pid = lo::WarmOfficePidForTesting();
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> argv;
    for (std::string a; std::getline(in, a, '\0');) argv.push_back(a);
    EXPECT_EQ(argv.size(), 6u) << "python -I bridge soffice profile pipe";
    if (argv.size() != 6) return pid;
    const std::string socket = lo::InstanceSocket(argv[4]);
    EXPECT_TRUE(platform::PathExists(Utf8ToUtf16(socket))) << socket;
    officeSockets.push_back(socket);
    return pid;
  }
  std::vector<std::string> officeSockets;
  // Converts the fixture `name` into dir/`name`.pdf; the error text or "".
  std::u16string Convert(const char16_t* name) {
    const std::u16string source = dir / name;
    if (!platform::PathExists(source)) {
      EXPECT_TRUE(CopyTo(TestDataPath(std::u16string(u"office/") + name), source));
    }
    const std::u16string destination = dir / (std::u16string(name) + u".pdf");
    std::u16string error;
    const bool presentation = std::u16string(name).find(u".ppt") != std::u16string::npos;
    const bool ok = presentation ? ConvertPowerPointToPdf(source, destination, error)
                                 : ConvertWordToPdf(source, destination, error);
    if (ok && PdfText(destination).empty()) return u"empty PDF";
    return ok ? u"" : (error.empty() ? u"failed without a text" : error);
  }
  TempDir dir;
};

TEST_F(WarmOfficeTest, OneOfficeServesTheBatchAndEndsWithIt) {
  const std::uint32_t before = lo::WarmOfficeStartsForTesting();
  EXPECT_EQ(Convert(u"document.docx"), u"");
  const int pid = OfficePid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Convert(u"slides.pptx"), u"");
  EXPECT_EQ(Convert(u"broken.docx"), u"Word 导出PDF失败");  // fails on its own
  EXPECT_EQ(Convert(u"plain.txt"), u"");
  EXPECT_EQ(Convert(u"slides.ppt"), u"");
  EXPECT_EQ(lo::WarmOfficeStartsForTesting(), before + 1);
  EXPECT_EQ(lo::WarmOfficePidForTesting(), pid);
  EXPECT_NE(PdfText(dir / u"slides.pptx.pdf").find("pptxformat marker"), std::string::npos);

  platform::EndKeptApplications();  // the batch ends
  EXPECT_EQ(lo::WarmOfficePidForTesting(), 0);
  EXPECT_TRUE(GroupIsGone(pid)) << "LibreOffice outlived its batch";
}

TEST_F(WarmOfficeTest, ACrashedOfficeIsReplacedForTheNextDocument) {
  EXPECT_EQ(Convert(u"document.docx"), u"");
  const int pid = OfficePid();
  ASSERT_GT(pid, 0);
  const std::uint32_t starts = lo::WarmOfficeStartsForTesting();
  ASSERT_EQ(::kill(-pid, SIGKILL), 0);  // LibreOffice and its bridge crash between two files
  EXPECT_EQ(Convert(u"rich.rtf"), u"");
  EXPECT_EQ(lo::WarmOfficeStartsForTesting(), starts + 1);
  EXPECT_NE(lo::WarmOfficePidForTesting(), pid);
}

TEST_F(WarmOfficeTest, AHungConversionEndsTheOfficeAndTheNextStartsAfresh) {
  EXPECT_EQ(Convert(u"document.docx"), u"");
  const int pid = OfficePid();
  ASSERT_GT(pid, 0);
  lo::SetConversionTimeoutMsForTesting(1);  // no document converts in a millisecond
  EXPECT_EQ(Convert(u"document.doc").rfind(u"Word 导出PDF超时（", 0), 0u);
  EXPECT_EQ(lo::WarmOfficePidForTesting(), 0);
  EXPECT_TRUE(GroupIsGone(pid)) << "the hung office was not killed with its group";
  EXPECT_FALSE(platform::PathExists(dir / u"document.doc.pdf"));
  lo::SetConversionTimeoutMsForTesting(0);
  EXPECT_EQ(Convert(u"document.doc"), u"");
}

}  // namespace
