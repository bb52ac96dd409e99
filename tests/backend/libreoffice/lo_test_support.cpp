#include "lo_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/libreoffice/soffice.h"
#include "platform/libreoffice/warm_office.h"
#include "platform/stale_folders.h"
#include "support/process.h"


namespace {

// The seed profile the real LibreOffice makes in these tests goes into a
// cache folder of their own, never the user's.
class PrivateCacheEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    cache_ = std::make_unique<TempDir>();
    std::string folder = Utf16ToUtf8(cache_->path());
    folder.pop_back();
    cacheHome_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", folder);
  }
  void TearDown() override {
    // The variable is restored first, so it does not name the folder once the folder's owner is
    // gone.
    cacheHome_.reset();
    cache_.reset();
  }

 private:
  std::unique_ptr<TempDir> cache_;
  std::unique_ptr<ScopedEnv> cacheHome_;
};
::testing::Environment* const g_privateCache = ::testing::AddGlobalTestEnvironment(new PrivateCacheEnvironment);

}  // namespace

std::string PdfText(const std::u16string& pdf) {
  TempDir dir;
  RunProgram(u"/usr/bin/pdftotext", {u"-q", pdf, dir / u"text.txt"});
  std::string text;
  platform::ReadWholeFile(dir / u"text.txt", text);
  return text;
}

bool CopyTo(const std::u16string& from, const std::u16string& to) {
  std::string data;
  return platform::ReadWholeFile(from, data) == platform::ReadStatus::Ok && platform::WriteNewFile(to, data);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // had_ tells an unset variable from one set to an empty text: the first is unset again at the
  // end, the second comes back empty.
  if (const char* old = getenv(name)) {
    had_ = true;
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void StandInSofficeTest::SetUp() {
  const std::u16string file = fakeDir / u"soffice";
  // script_ is only a view, so the text given to the constructor must still exist here.
  ASSERT_TRUE(platform::WriteNewFile(file, script_));
  ASSERT_EQ(chmod(Utf16ToUtf8(file).c_str(), 0700), 0);
  std::string fake = Utf16ToUtf8(fakeDir.path());
  fake.pop_back();
  const char* oldPath = getenv("PATH");
  path_ = std::make_unique<ScopedEnv>("PATH", fake + ":" + (oldPath ? oldPath : ""));
  dir_ = std::make_unique<ScopedEnv>("FAKE_SOFFICE_DIR", fake);
  tmp_ = std::make_unique<ScopedEnv>("TMPDIR", Utf16ToUtf8(tmp.path()));
  platform::libreoffice::SetWarmOfficeEnabledForTesting(false);
  platform::libreoffice::SetSeedProfileEnabledForTesting(false);
}

void StandInSofficeTest::TearDown() {
  // The variables are restored later, when the fixture is destroyed: the ScopedEnv pointers are
  // declared after the folders and so go before them.
  platform::libreoffice::SetConversionTimeoutMsForTesting(0);
  platform::libreoffice::SetWarmOfficeEnabledForTesting(true);
  platform::libreoffice::SetSeedProfileEnabledForTesting(true);
}

void StandInSofficeTest::ExpectOnlySeedLeft() {
  int kept = 0;
  for (const platform::FolderEntry& e : platform::ListFolder(tmp.path(), u"")) {
    ASSERT_TRUE(e.isFolder) << Utf16ToUtf8(e.name);
    std::vector<std::u16string> inside;
    for (const platform::FolderEntry& i : platform::ListFolder(tmp / e.name, u"")) inside.push_back(i.name);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::u16string>{platform::kInUseMarkerName, u"profile"})) << Utf16ToUtf8(e.name);
    ++kept;
  }
  // An empty folder passes too; a second kept folder fails.
  EXPECT_LE(kept, 1);
}
