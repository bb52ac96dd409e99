// The seed profile in our cache folder, against a stand-in soffice: made once
// by LibreOffice without any document, copied for every application and never
// written back, made anew when stale, and not used at all where it could not
// be made or the cache folder is not the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/office_to_pdf.h"
#include "lo_test_support.h"
#include "platform/libreoffice/soffice.h"
#include "platform/stale_folders.h"

namespace {

namespace lo = platform::libreoffice;

// "--terminate_after_init" fills the profile as LibreOffice does on its first
// start (FAKE_SOFFICE_MODE may make that fail or drop our settings); a
// conversion logs whether its profile was filled before, leaves a trace of
// its document in the profile, and writes the PDF.
constexpr char kSeedSoffice[] = R"SH(#!/bin/sh
d="$FAKE_SOFFICE_DIR"
outdir=""; last=""; profile=""; prev=""; init=0
for a in "$@"; do
  [ "$prev" = "--outdir" ] && outdir="$a"
  case "$a" in
    -env:UserInstallation=file://*) profile="${a#-env:UserInstallation=file://}";;
    --terminate_after_init) init=1;;
  esac
  prev="$a"; last="$a"
done
if [ "$init" = 1 ]; then
  echo init >>"$d/log"
  case "$FAKE_SOFFICE_MODE" in
    init-fails) exit 1;;
    init-drops-settings) printf '<oor:items/>\n' >"$profile/user/registrymodifications.xcu";;
  esac
  mkdir -p "$profile/user/extensions" && : >"$profile/user/extensions/buildid"
  exit 0
fi
if [ -f "$profile/user/extensions/buildid" ]; then echo seeded >>"$d/log"; else echo empty >>"$d/log"; fi
echo "$last" >"$profile/user/recent-documents"
name="$(basename "$last")"
printf '%%PDF-1.4 stand-in\n' >"$outdir/${name%.*}.pdf"
)SH";

class SeedProfileTest : public StandInSofficeTest {
 protected:
  SeedProfileTest() : StandInSofficeTest(kSeedSoffice) {}

  void SetUp() override {
    StandInSofficeTest::SetUp();
    lo::SetSeedProfileEnabledForTesting(true);
    ASSERT_TRUE(platform::WriteNewFile(fakeDir / u"versionrc", "[Version]\nbuildid=1\n"));
    ASSERT_TRUE(platform::WriteNewFile(work / u"a.docx", "content"));
  }

  // Converts a.docx and returns what the stand-in logged since the last call.
  std::string Convert() {
    std::u16string error;
    platform::RemoveFile(work / u"a.pdf");
    EXPECT_TRUE(ConvertWordToPdf(work / u"a.docx", work / u"a.pdf", error)) << Utf16ToUtf8(error);
    std::string log = ReadFileBytes(fakeDir / u"log");
    platform::RemoveFile(fakeDir / u"log");
    return log;
  }

  // A new folder `name` (plain letters: the stand-in reads the profile's URL
  // as a path) under work, outside the temporary path the backend uses, with
  // XDG_CACHE_HOME pointing at it while `env` lives.
  std::u16string CacheHome(const std::u16string& name, std::unique_ptr<ScopedEnv>& env) {
    const std::u16string home = work / name;
    EXPECT_EQ(::mkdir(Utf16ToUtf8(home).c_str(), 0700), 0);
    env = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", Utf16ToUtf8(home));
    return home + u"/";
  }
};

TEST_F(SeedProfileTest, MadeOnceWithoutADocumentAndOnlyEverCopied) {
  std::unique_ptr<ScopedEnv> env;
  const std::u16string home = CacheHome(u"home", env);
  EXPECT_EQ(Convert(), "init\nseeded\n");
  EXPECT_EQ(Convert(), "seeded\n") << "the same process";
  lo::ForgetSeedProfileForTesting();
  EXPECT_EQ(Convert(), "seeded\n") << "a later process finds it";

  const std::u16string cache = home + u"tolvex-pdf-tools";
  struct stat st;
  ASSERT_EQ(::lstat(Utf16ToUtf8(cache).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<platform::FolderEntry> entries = platform::ListFolder(cache, u"");
  ASSERT_EQ(entries.size(), 1u) << "no folder of a making left beside it";
  EXPECT_EQ(entries[0].name, u"office-profile");
  EXPECT_FALSE(platform::PathExists(cache + u"/office-profile/" + platform::kInUseMarkerName))
      << "a finished seed is in no process's use";
  const std::u16string user = cache + u"/office-profile/profile/user";
  EXPECT_FALSE(platform::PathExists(user + u"/recent-documents")) << "a conversion's trace went into the seed";
  EXPECT_EQ(ReadFileBytes(user + u"/registrymodifications.xcu"), lo::OfflineSettings(""));
  ExpectNothingLeft();
}

// What a run killed while it made or replaced a seed left in the cache goes
// by the stale folders' rules: our name, our marker, its process gone. A
// folder whose process runs, or that carries no marker, stays.
TEST_F(SeedProfileTest, UnfinishedSeedFoldersOfGoneProcessesAreSwept) {
  std::unique_ptr<ScopedEnv> env;
  const std::u16string home = CacheHome(u"home", env);
  const std::u16string cache = home + u"tolvex-pdf-tools/";
  ASSERT_EQ(::mkdir(Utf16ToUtf8(cache).c_str(), 0700), 0);
  platform::ProcessStamp gone;
  gone.pid = 1;
  gone.start = 1;
  gone.boot = "0";  // a boot other than this one
  platform::ProcessStamp running;
  ASSERT_TRUE(platform::StampOfThisProcess(running));
  const struct {
    const char16_t* name;
    const platform::ProcessStamp* owner;  // null: no marker
    bool stays;
  } folders[] = {
      {u"new-Ab12Cd", &gone, false},   {u"old-Ef34Gh", &gone, false}, {u"new-Ij56Kl", &running, true},
      {u"new-Mn78Op", nullptr, true},  {u"other-Qr90", &gone, true},
  };
  for (const auto& f : folders) {
    const std::u16string folder = cache + f.name;
    ASSERT_EQ(::mkdir(Utf16ToUtf8(folder).c_str(), 0700), 0);
    ASSERT_TRUE(platform::WriteNewFile(folder + u"/profile", "left"));
    if (f.owner) {
      ASSERT_TRUE(platform::WriteNewFile(folder + u"/" + platform::kInUseMarkerName,
                                         platform::ProcessStampText(*f.owner)));
    }
  }
  lo::ForgetSeedProfileForTesting();
  EXPECT_EQ(Convert(), "init\nseeded\n");
  for (const auto& f : folders) {
    EXPECT_EQ(platform::PathExists(cache + f.name), f.stays) << Utf16ToUtf8(f.name);
  }
  ExpectNothingLeft();
}

TEST_F(SeedProfileTest, AStaleOrIncompleteSeedIsMadeAnew) {
  struct Case {
    const char* name;
    const char* file;  // a file written beside the fake soffice, "LANG" (that
                       // variable set), or a file removed from the seed
    const char* text;  // nullptr: remove `file` from the seed folder
  } cases[] = {
      {"another build of the installation", "versionrc", "[Version]\nbuildid=2\n"},
      {"another version of the installation", "bootstraprc", "ProductKey=LibreOffice 7.5\n"},
      {"a seed without its stamp", "stamp", nullptr},
      {"another language of the environment", "LANG", "zh_CN.UTF-8"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ScopedEnv> env;
    const std::u16string home = CacheHome(u"home" + Utf8ToUtf16(std::to_string(++n)), env);
    lo::ForgetSeedProfileForTesting();
    EXPECT_EQ(Convert(), "init\nseeded\n");
    lo::ForgetSeedProfileForTesting();
    const std::u16string seed = home + u"tolvex-pdf-tools/office-profile";
    std::unique_ptr<ScopedEnv> variable;
    if (c.text && std::string(c.file) == "LANG") {
      variable = std::make_unique<ScopedEnv>(c.file, c.text);
    } else if (c.text) {
      platform::RemoveFile(fakeDir / Utf8ToUtf16(c.file));
      ASSERT_TRUE(platform::WriteNewFile(fakeDir / Utf8ToUtf16(c.file), c.text));
    } else {
      ASSERT_TRUE(platform::RemoveFile(seed + u"/" + Utf8ToUtf16(c.file)));
    }
    EXPECT_EQ(Convert(), "init\nseeded\n");
    lo::ForgetSeedProfileForTesting();
    EXPECT_EQ(Convert(), "seeded\n") << "the new seed is valid";
    EXPECT_EQ(platform::ListFolder(home + u"tolvex-pdf-tools", u"").size(), 1u);
  }
  ExpectNothingLeft();
}

TEST_F(SeedProfileTest, NoSeedWhereItCannotBeMadeOrTheCacheIsNotOursAlone) {
  struct Case {
    const char* name;
    const char* mode;
    const char* log;
    void (*prepare)(const std::u16string& home, const std::u16string& elsewhere);
  } cases[] = {
      {"LibreOffice fails to fill it", "init-fails", "init\nempty\n", nullptr},
      {"LibreOffice drops our settings", "init-drops-settings", "init\nempty\n", nullptr},
      {"the cache folder is open to others", "", "empty\n",
       [](const std::u16string& home, const std::u16string&) {
         ASSERT_EQ(::mkdir(Utf16ToUtf8(home + u"tolvex-pdf-tools").c_str(), 0755), 0);
         ASSERT_EQ(::chmod(Utf16ToUtf8(home + u"tolvex-pdf-tools").c_str(), 0755), 0);
       }},
      {"the cache folder is a link", "", "empty\n",
       [](const std::u16string& home, const std::u16string& elsewhere) {
         ASSERT_EQ(::symlink(Utf16ToUtf8(elsewhere).c_str(), Utf16ToUtf8(home + u"tolvex-pdf-tools").c_str()), 0);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ScopedEnv> env;
    const std::u16string home = CacheHome(u"home" + Utf8ToUtf16(std::to_string(++n)), env);
    const std::u16string elsewhere = home + u"elsewhere";
    ASSERT_EQ(::mkdir(Utf16ToUtf8(elsewhere).c_str(), 0700), 0);
    ScopedEnv mode("FAKE_SOFFICE_MODE", c.mode);
    if (c.prepare) c.prepare(home, elsewhere);
    lo::ForgetSeedProfileForTesting();
    EXPECT_EQ(Convert(), c.log) << "the document still converts";
    EXPECT_FALSE(platform::PathExists(home + u"tolvex-pdf-tools/office-profile"));
    EXPECT_TRUE(platform::ListFolder(elsewhere, u"").empty());
    if (!c.prepare) {
      EXPECT_TRUE(platform::ListFolder(home + u"tolvex-pdf-tools", u"").empty());
    }
    ExpectNothingLeft();
  }
}

}  // namespace
