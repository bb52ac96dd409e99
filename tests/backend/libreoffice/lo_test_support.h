// Helpers of the LibreOffice backend tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

// The text pdftotext finds in `pdf`, or "" when it finds none.
std::string PdfText(const std::u16string& pdf);

// Copies `from` to a new file `to`.
bool CopyTo(const std::u16string& from, const std::u16string& to);

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// A test with a stand-in soffice: `script` written as an executable
// "soffice" into fakeDir, which goes first on PATH; FAKE_SOFFICE_DIR names
// that folder and TMPDIR (the backend's temporary path) the folder tmp, while
// the test runs. work is for the test's own files.
class StandInSofficeTest : public ::testing::Test {
 protected:
  explicit StandInSofficeTest(std::string_view script) : script_(script) {}
  // The stand-in is a per-file soffice: the kept office (lo_warm_test's) and
  // the seed profile (lo_seed_test's) are switched off while it serves.
  void SetUp() override;
  void TearDown() override;

  // Nothing of ours or of LibreOffice's is left in tmp but the one kept
  // profile, which lives as long as the process and is marked in use by it.
  void ExpectOnlySeedLeft();

  TempDir fakeDir;
  TempDir tmp;
  TempDir work;

  // Nothing of ours or of LibreOffice's is left in the temporary path.
  void ExpectNothingLeft() {
    for (const platform::FolderEntry& e : platform::ListFolder(tmp.path(), u"")) {
      ADD_FAILURE() << "left in the temporary path: " << Utf16ToUtf8(e.name);
    }
  }

 private:
  std::string_view script_;
  std::unique_ptr<ScopedEnv> path_, dir_, tmp_;
};
