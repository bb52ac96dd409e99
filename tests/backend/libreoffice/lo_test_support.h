// Helpers of the LibreOffice backend tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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

// A stand-in soffice: `script` written as an executable "soffice" into
// `fakeDir`, which goes first on PATH; FAKE_SOFFICE_DIR names that folder and
// TMPDIR (the backend's temporary path) the folder `tmp`, for the life of the
// object.
class StandInSofficeEnv {
 public:
  StandInSofficeEnv(const TempDir& fakeDir, const TempDir& tmp, std::string_view script);
  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
  std::unique_ptr<ScopedEnv> path_, dir_, tmp_;
};
