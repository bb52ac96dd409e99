// Locked sources of a merge: the unlock is asked for them one after the
// other in input order, however many are read at once, and its answer
// decides whether the source is merged or skipped and with which words.
#include "pdf/merge/merge_pdf_files.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

// Before the reader's header: on Windows it brings <windows.h>.
#include "support/env.h"

#include <mutex>
#include <string>
#include <vector>

#include "base/path.h"
#include "support/temp_dir.h"

namespace {

std::u16string Locked(std::u16string_view name) {
  return TestDataPath(u"pdf/encrypted/" + std::u16string(name) + u".pdf");
}

int Lines(const MergeResult& result, std::u16string_view text) {
  int n = 0;
  for (const std::u16string& line : result.diagnostics) n += line.find(text) != std::u16string::npos;
  return n;
}

class MergeUnlockTest : public DiagnosticTest {};

TEST_F(MergeUnlockTest, LockedSourcesAreAskedForInInputOrder) {
  const std::vector<std::u16string> names = {u"locked_aes_256", u"locked_rc4_40", u"locked_aes_256_r5",
                                             u"locked_aes_128", u"locked_rc4_128"};
  std::vector<MergeSource> sources;
  for (const std::u16string& name : names) sources.push_back({Locked(name), nullptr});
  sources.insert(sources.begin() + 2, MergeSource{TestDataPath(u"pdf/encrypted/source.pdf"), nullptr});
  for (std::size_t workers : {1u, 4u}) {
    SCOPED_TRACE(workers);
    TempDir dir;
    MergeSettings settings;
    settings.workers = workers;
    std::mutex mutex;
    std::vector<std::u16string> asked;
    settings.unlock = [&](const std::u16string& path, const MergeSettings::TryPassword& tryPassword) {
      std::lock_guard<std::mutex> lock(mutex);
      asked.push_back(PathStem(path));
      // The R5 file is given a wrong answer, the rc4_40 one none.
      if (PathStem(path) == u"locked_rc4_40") return OpenFailure::NeedsPassword;
      const char16_t* answer = PathStem(path) == u"locked_aes_256_r5" ? u"nope" : u"user-pw";
      return tryPassword(answer) ? OpenFailure::None : OpenFailure::WrongPassword;
    };
    MergeResult result;
    ASSERT_EQ(MergePdfSources(sources, {}, dir / u"out.pdf", settings, result), MergeStatus::Ok);
    EXPECT_EQ(asked, names);
    EXPECT_EQ(result.pageCount, 8);  // three locked files and the open one, two pages each
    EXPECT_EQ(result.mergedSources.size(), 4u);
    EXPECT_EQ(Lines(result, u"locked_rc4_40.pdf (需要打开密码)"), 1);
    EXPECT_EQ(Lines(result, u"locked_aes_256_r5.pdf (密码不正确)"), 1);
  }
}

// An unlock that says it opened a file it did not open does not make the
// merge read encrypted bytes as clear ones: the file is skipped.
TEST_F(MergeUnlockTest, AnUnlockThatDidNotOpenTheFileSkipsIt) {
  TempDir dir;
  MergeSettings settings;
  settings.unlock = [](const std::u16string&, const MergeSettings::TryPassword&) { return OpenFailure::None; };
  MergeResult result;
  EXPECT_EQ(MergePdfSources({{Locked(u"locked_aes_256"), nullptr}}, {}, dir / u"out.pdf", settings, result),
            MergeStatus::NoPages);
  EXPECT_EQ(Lines(result, u"locked_aes_256.pdf (需要打开密码)"), 1);
}

}  // namespace
