// What the backend makes of a document that fails, and what surrounds every
// LibreOffice run: one run per document whatever the converter tries next,
// LibreOffice's temporary files inside our private folder, the offline
// settings in every profile, and sources that are not regular files. Against
// a stand-in soffice found first on PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "platform/libreoffice/soffice.h"

namespace {

// Counts its starts, notes its TMPDIR and the profile's settings file, leaves
// a scratch folder in TMPDIR as LibreOffice does, then acts as
// FAKE_SOFFICE_MODE says.
constexpr char kCountingSoffice[] = R"SH(#!/bin/sh
d="$FAKE_SOFFICE_DIR"
echo start >>"$d/starts"
outdir=""; last=""; profile=""; prev=""
for a in "$@"; do
  [ "$prev" = "--outdir" ] && outdir="$a"
  case "$a" in -env:UserInstallation=file://*) profile="${a#-env:UserInstallation=file://}";; esac
  prev="$a"; last="$a"
done
printf '%s' "$TMPDIR" >"$d/tmpdir"
cp "$profile/user/registrymodifications.xcu" "$d/settings" 2>/dev/null || : >"$d/settings"
mkdir -p "$TMPDIR/lu4242.tmp" && : >"$TMPDIR/lu4242.tmp/scratch"
name="$(basename "$last")"
case "$FAKE_SOFFICE_MODE" in
  fail) exit 1;;
  pdf) printf '%%PDF-1.4 stand-in\n' >"$outdir/${name%.*}.pdf"; exit 0;;
esac
exit 2
)SH";

using Converter = std::function<bool(const std::u16string&, const std::u16string&, std::u16string&)>;

class CountingSoffice : public StandInSofficeTest {
 protected:
  CountingSoffice() : StandInSofficeTest(kCountingSoffice) {}

  int Starts() {
    const std::string log = ReadFileBytes(fakeDir / u"starts");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
};

TEST_F(CountingSoffice, AFailingDocumentRunsLibreOfficeOnceWhateverMethodFollows) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "fail");
  struct Case {
    const char16_t* name;
    Converter convert;
    const char16_t* error;
  };
  // Word tries three methods, PowerPoint two: each after the first gets the
  // first run's outcome.
  const Case cases[] = {{u"a.docx", ConvertWordToPdf, u"Word 导出PDF失败"},
                        {u"b.pptx", ConvertPowerPointToPdf, u"PowerPoint 导出PDF失败"}};
  int expected = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::WriteNewFile(work / c.name, "content"));
    std::u16string error;
    EXPECT_FALSE(c.convert(work / c.name, work / u"out.pdf", error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Starts(), ++expected) << Utf16ToUtf8(c.name);
    EXPECT_FALSE(platform::PathExists(work / u"out.pdf"));
    ExpectNothingLeft();
  }
}

TEST_F(CountingSoffice, TemporaryFilesOfLibreOfficeGoWithThePrivateFolder) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  ASSERT_TRUE(platform::WriteNewFile(work / u"a.docx", "content"));
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(work / u"a.docx", work / u"out.pdf", error)) << Utf16ToUtf8(error);
  const std::string childTmp = ReadFileBytes(fakeDir / u"tmpdir");
  const std::string ours = Utf16ToUtf8(tmp.path()) + "tolvex_lo_";
  EXPECT_EQ(childTmp.rfind(ours, 0), 0u) << childTmp;
  EXPECT_EQ(childTmp.substr(childTmp.size() - 4), "/tmp") << childTmp;
  EXPECT_FALSE(platform::PathExists(Utf8ToUtf16(childTmp))) << "removed with the application";
  ExpectNothingLeft();
}

TEST_F(CountingSoffice, EveryProfileStartsWithTheOfflineSettings) {
  // The installation's version, beside the program as LibreOffice keeps it.
  ASSERT_TRUE(platform::WriteNewFile(fakeDir / u"bootstraprc", "[Bootstrap]\nProductKey=LibreOffice 7.4\n"));
  const std::string settings = platform::libreoffice::OfflineSettings("7.4");
  ASSERT_NE(settings.find("BlockUntrustedRefererLinks"), std::string::npos);
  ASSERT_NE(settings.find("ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4</value>"), std::string::npos);
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  ASSERT_TRUE(platform::WriteNewFile(work / u"a.docx", "content"));
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(work / u"a.docx", work / u"1.pdf", error));
  EXPECT_EQ(ReadFileBytes(fakeDir / u"settings"), settings);
  ASSERT_TRUE(ConvertPowerPointToPdf(work / u"a.docx", work / u"2.pdf", error));
  EXPECT_EQ(ReadFileBytes(fakeDir / u"settings"), settings);
  EXPECT_EQ(Starts(), 2);
  ExpectNothingLeft();
}

// The version goes into the settings file as it is: only MAJOR.MINOR digits.
TEST(LibreOfficeVersion, OnlyAPlainMajorMinorProductKeyIsTaken) {
  struct Case {
    const char* bootstraprc;
    const char* version;
  } cases[] = {
      {"[Bootstrap]\nInstallMode=<installmode>\nProductKey=LibreOffice 7.4\n", "7.4"},
      {"ProductKey=LibreOffice 24.8\r\n", "24.8"},
      {"[Bootstrap]\nInstallMode=<installmode>\n", ""},
      {"ProductKey=LibreOffice 7.4</value>\n", ""},
      {"ProductKey=LibreOffice 7.4.7\n", ""},
      {"ProductKey=LibreOffice 7\n", ""},
      {"ProductKey=LibreOffice .4\n", ""},
      {"ProductKey=LibreOffice 7.\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::libreoffice::OfficeVersionFromBootstrap(c.bootstraprc), c.version) << c.bootstraprc;
  }
  EXPECT_EQ(platform::libreoffice::OfflineSettings("").find("ooSetupLastVersion"), std::string::npos);
}

TEST_F(CountingSoffice, AFifoSourceFailsAtOnceWithoutRunningLibreOffice) {
  ScopedEnv mode("FAKE_SOFFICE_MODE", "pdf");
  const std::u16string fifo = work / u"b.docx";
  ASSERT_EQ(mkfifo(Utf16ToUtf8(fifo).c_str(), 0600), 0);
  std::u16string error;
  EXPECT_FALSE(ConvertWordToPdf(fifo, work / u"out.pdf", error));  // returns: nothing waits for a writer
  EXPECT_EQ(error, u"Word 导出PDF失败");
  EXPECT_EQ(Starts(), 0);
  ExpectNothingLeft();
}

}  // namespace
