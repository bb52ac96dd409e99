// Folders that a tolvex-pdf killed outright (SIGKILL: no cleanup can run)
// leaves in TMPDIR are removed by the next start; those of a batch still
// running beside it, a look-alike without our marker and a link are not.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/stale_folders.h"
#include "tolvex_pdf.h"
#include "support/line_fifo.h"
#include "support/temp_dir.h"

namespace {

// Starts a helper in its group as LibreOffice does, says its own id into the
// test's pipe, waits.
constexpr char kSlowSoffice[] = R"SH(#!/bin/sh
sleep 120 &
echo "$$" >"$FAKE_SOFFICE_DIR/pid"
wait
)SH";

std::vector<std::u16string> OurFolders(const std::u16string& temp) {
  std::vector<std::u16string> names;
  for (const platform::FolderEntry& e : platform::ListFolder(temp, u""))
    if (e.name.rfind(u"TolvexPdfTools_", 0) == 0 || e.name.rfind(u"tolvex_lo_", 0) == 0) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// A tolvex-pdf converting a .docx with a stand-in soffice that never ends,
// run on a thread of its own; ready once soffice runs.
class SlowBatch {
 public:
  SlowBatch(const std::u16string& temp, const std::u16string& document) {
    const std::u16string script = fake_ / u"soffice";
    EXPECT_TRUE(platform::WriteNewFile(script, kSlowSoffice));
    EXPECT_EQ(::chmod(Utf16ToUtf8(script).c_str(), 0700), 0);
    std::string fakeFolder = Utf16ToUtf8(fake_.path());
    fakeFolder.pop_back();
    options_.env = {{"PATH", fakeFolder + ":/usr/bin:/bin"},
                    {"FAKE_SOFFICE_DIR", fakeFolder},
                    {"TMPDIR", Utf16ToUtf8(temp)}};
    options_.beforeStart = [this](std::uint32_t pid) { pid_ = static_cast<pid_t>(pid); };
    runner_ = std::thread([this, document] { result_ = RunProgram(TolvexPdfPath(), {document}, options_); });
    const std::string pid = said_.WaitForLine();
    // The group tolvex-pdf started soffice in (or the bridge that runs it);
    // never ours.
    const pid_t group = pid.empty() ? -1 : ::getpgid(static_cast<pid_t>(std::stol(pid)));
    if (group > 0 && group != ::getpgrp()) group_ = group;
  }
  ~SlowBatch() { End(SIGKILL); }
  SlowBatch(const SlowBatch&) = delete;
  SlowBatch& operator=(const SlowBatch&) = delete;

  bool ready() const { return group_ != 0 && pid_ != 0; }

  // Sends `signal` to tolvex-pdf, then ends the stand-in's group (a killed
  // tolvex-pdf cannot), and waits for the run.
  RunResult End(int signal) {
    if (runner_.joinable()) {
      if (pid_ != 0) ::kill(pid_, signal);
      if (group_ != 0) ::kill(-group_, SIGKILL);
      runner_.join();
    }
    return result_;
  }

 private:
  TempDir fake_;
  LineFifo said_{fake_ / u"pid"};
  RunOptions options_;
  RunResult result_;
  pid_t pid_ = 0;
  pid_t group_ = 0;
  std::thread runner_;
};

TEST(StaleFoldersEndToEnd, TheNextStartRemovesWhatAKilledRunLeftAndNothingElse) {
  TempDir temp, work, elsewhere;
  ASSERT_TRUE(platform::WriteNewFile(work / u"killed.docx", "content"));
  ASSERT_TRUE(platform::WriteNewFile(work / u"running.docx", "content"));
  ASSERT_TRUE(platform::WriteNewFile(work / u"plain.pdf", ReadFileBytes(PathJoin(Utf8ToUtf16(TOLVEX_SAMPLES_DIR),
                                                                                   u"07-two-pages.pdf"))));

  // A run killed where no cleanup runs leaves its batch folder and its
  // LibreOffice folder.
  std::vector<std::u16string> stale;
  {
    SlowBatch killed(temp.path(), work / u"killed.docx");
    ASSERT_TRUE(killed.ready());
    stale = OurFolders(temp.path());
    EXPECT_EQ(killed.End(SIGKILL).exitCode, 128 + SIGKILL);
  }
  ASSERT_EQ(OurFolders(temp.path()), stale);
  ASSERT_GE(stale.size(), 2u) << "a batch folder and a LibreOffice folder";

  // Beside them: a batch still running, a look-alike folder without our
  // marker, and a link named like ours to a folder whose marker is stale.
  SlowBatch running(temp.path(), work / u"running.docx");
  ASSERT_TRUE(running.ready());
  std::vector<std::u16string> live;
  for (const std::u16string& name : OurFolders(temp.path()))
    if (std::find(stale.begin(), stale.end(), name) == stale.end()) live.push_back(name);
  ASSERT_GE(live.size(), 2u);
  ASSERT_TRUE(platform::CreateFolder(temp / u"tolvex_lo_lookalike"));
  const std::u16string target = elsewhere / u"kept";
  ASSERT_TRUE(platform::CreateFolder(target));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(target, platform::kInUseMarkerName),
                                     ReadFileBytes(PathJoin(temp / stale[0], platform::kInUseMarkerName))));
  ASSERT_EQ(::symlink(Utf16ToUtf8(target).c_str(), Utf16ToUtf8(temp / u"TolvexPdfTools_1_1").c_str()), 0);

  RunOptions options;
  options.env = {{"TMPDIR", Utf16ToUtf8(temp.path())}};
  RunResult next = RunProgram(TolvexPdfPath(), {u"-o", work / u"all.pdf", work / u"plain.pdf"}, options);
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;

  std::vector<std::u16string> expected = live;
  expected.push_back(u"TolvexPdfTools_1_1");
  expected.push_back(u"tolvex_lo_lookalike");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(OurFolders(temp.path()), expected);
  EXPECT_TRUE(platform::PathExists(PathJoin(target, platform::kInUseMarkerName))) << "the link was followed";

  // The running batch still cleans up after itself when interrupted.
  EXPECT_EQ(running.End(SIGTERM).exitCode, 128 + SIGTERM);
  ::unlink(Utf16ToUtf8(temp / u"TolvexPdfTools_1_1").c_str());
  platform::RemoveEmptyFolder(temp / u"tolvex_lo_lookalike");
  EXPECT_TRUE(platform::ListFolder(temp.path(), u"").empty());
}

}  // namespace
#endif
