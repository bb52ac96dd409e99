// An interrupted batch through the real binary: SIGINT, SIGTERM or SIGHUP
// while a (slow, stand-in) soffice converts ends its whole process group,
// removes the batch folder and the private LibreOffice folders, and exits
// with 128 + the signal number.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "tolvex_pdf.h"
#include "support/line_fifo.h"
#include "support/temp_dir.h"

namespace {

// A stand-in soffice for the two roads of an office: the seed profile's
// one-off run (--terminate_after_init) and the kept office (--accept). On a
// call whose arguments hold $SLOW_ROAD it starts a helper in its group as
// LibreOffice does, says both process ids into the test's pipe, and waits;
// on any other it ends at once.
constexpr char kRoadSoffice[] = R"SH(#!/bin/sh
case "$*" in *"$SLOW_ROAD"*) ;; *) exit 0 ;; esac
sleep 120 &
echo "$$ $!" >"$FAKE_SOFFICE_DIR/pids"
wait
)SH";

struct Signal {
  int number;
  int exitCode;
  const char* name;
};

// One run of tolvex-pdf on a .docx with the stand-in soffice, sent `signal`
// once the stand-in runs (the batch is then in the middle of its work).
struct SignalledRun {
  TempDir fake, tmp, work, cache;
  RunResult result;
  pid_t leader = 0;  // the stand-in and its helper
  pid_t helper = 0;

  SignalledRun(int signal, const char* slowRoad) {
    const std::u16string script = fake / u"soffice";
    EXPECT_TRUE(platform::WriteNewFile(script, kRoadSoffice));
    EXPECT_EQ(::chmod(Utf16ToUtf8(script).c_str(), 0700), 0);
    EXPECT_TRUE(platform::WriteNewFile(work / u"report.docx", "content"));
    std::string fakeFolder = Utf16ToUtf8(fake.path());
    fakeFolder.pop_back();
    const char* path = ::getenv("PATH");
    RunOptions options;
    options.env = {{"PATH", fakeFolder + ":" + (path ? path : "")},
                   {"FAKE_SOFFICE_DIR", fakeFolder},
                   {"SLOW_ROAD", slowRoad},
                   {"XDG_CACHE_HOME", Utf16ToUtf8(cache.path())},
                   {"TMPDIR", Utf16ToUtf8(tmp.path())}};
    LineFifo said(fake / u"pids");
    std::string pids;
    std::thread sender;
    options.beforeStart = [&](std::uint32_t pid) {
      sender = std::thread([&, pid] {
        pids = said.WaitForLine();
        ::kill(static_cast<pid_t>(pid), signal);
      });
    };
    result = RunProgram(TolvexPdfPath(), {work / u"report.docx"}, options);
    sender.join();
    if (pids.empty()) return;
    leader = static_cast<pid_t>(std::stol(pids.substr(0, pids.find(' '))));
    helper = static_cast<pid_t>(std::stol(pids.substr(pids.find(' ') + 1)));
  }

  // Both processes of the stand-in's group end within `wait`.
  void ExpectOfficeGoneWithin(std::chrono::milliseconds wait) {
    ASSERT_NE(leader, 0) << "soffice never ran: " << result.err;
    for (pid_t pid : {leader, helper}) {
      const bool gone = ProcessEndsWithin(static_cast<std::uint32_t>(pid), wait);
      EXPECT_TRUE(gone) << "process " << pid << " of the office's group outlived tolvex-pdf";
      if (!gone) ::kill(pid, SIGKILL);
    }
  }
};

class CliInterrupt : public ::testing::TestWithParam<Signal> {};

TEST_P(CliInterrupt, EndsLibreOfficeRemovesEveryFolderAndExitsWith128PlusTheSignal) {
  const Signal& s = GetParam();
  const auto started = std::chrono::steady_clock::now();
  SignalledRun run(s.number, "--");
  EXPECT_EQ(run.result.exitCode, s.exitCode) << run.result.err;
  // The first Ctrl-C cancels, and says so before the batch has stopped.
  EXPECT_EQ(run.result.err.find("正在取消…") != std::string::npos, s.number == SIGINT) << run.result.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "it waited for soffice";
  run.ExpectOfficeGoneWithin(std::chrono::seconds(2));
  // Neither the batch folder nor a LibreOffice folder is left, and no output.
  EXPECT_TRUE(platform::ListFolder(run.tmp.path(), u"").empty());
  EXPECT_FALSE(platform::PathExists(run.work / u"report.pdf"));
  EXPECT_TRUE(platform::PathExists(run.work / u"report.docx"));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupt,
                         ::testing::Values(Signal{SIGINT, 130, "SIGINT"}, Signal{SIGTERM, 143, "SIGTERM"},
                                           Signal{SIGHUP, 129, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM at any moment of an image batch: every worker stops writing before
// the folder goes, so nothing at all is left in the temporary folder. The
// moments are drawn over the length of an uninterrupted run.
TEST(CliInterruptAnyMoment, FortySigtermsDuringAnImageBatchLeaveNoFolder) {
  TempDir work, tmp;
  const std::string png = ReadFileBytes(PathJoin(Utf8ToUtf16(TOLVEX_SAMPLES_DIR), u"02-logo.png"));
  ASSERT_FALSE(png.empty());
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(platform::WriteNewFile(work / Utf8ToUtf16(std::to_string(i) + ".png"), png));
  RunOptions options;
  // The leak check at the end of an uninterrupted run of many image workers
  // fails inside the sanitizer itself (its tracer faults on their thread
  // storage); an interrupted run never reaches it.
  options.env = {{"TMPDIR", Utf16ToUtf8(tmp.path())}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  const TempDir out;
  const auto started = std::chrono::steady_clock::now();
  RunResult whole = RunProgram(TolvexPdfPath(), {u"-o", out / u"all.pdf", work.path()}, options);
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  ASSERT_TRUE(platform::ListFolder(tmp.path(), u"").empty());
  std::mt19937 moments(34);
  std::uniform_int_distribution<long> within(0, static_cast<long>(length.count()));
  for (int run = 0; run < 40; ++run) {
    const std::chrono::milliseconds at(within(moments));
    std::thread killer;
    options.beforeStart = [&](std::uint32_t pid) {
      killer = std::thread([pid, at] {
        std::this_thread::sleep_for(at);
        ::kill(static_cast<pid_t>(pid), SIGTERM);
      });
    };
    RunResult r = RunProgram(TolvexPdfPath(), {u"-o", out / Utf8ToUtf16(std::to_string(run) + ".pdf"), work.path()},
                             options);
    killer.join();
    EXPECT_TRUE(r.exitCode == 143 || r.exitCode == 0) << "run " << run << " at " << at.count() << " ms: " << r.err;
    for (const platform::FolderEntry& e : platform::ListFolder(tmp.path(), u""))
      ADD_FAILURE() << "run " << run << " at " << at.count() << " ms left " << Utf16ToUtf8(e.name);
    for (const platform::FolderEntry& e : platform::ListFolder(tmp.path(), u"")) platform::RemoveFolderTree(tmp / e.name);
  }
}

// tolvex-pdf killed outright (no cleanup of its own can run) while an office
// of its runs: the watch around every office sees its parent gone and ends
// the office's whole group within moments, rather than when its work would
// have ended.
TEST(CliInterruptAnyMoment, AKilledRunLeavesNoOfficeRunning) {
  for (const char* road : {"--terminate_after_init", "--accept"}) {
    SCOPED_TRACE(road);
    SignalledRun run(SIGKILL, road);
    EXPECT_EQ(run.result.exitCode, 128 + SIGKILL);
    run.ExpectOfficeGoneWithin(std::chrono::seconds(5));
  }
}

}  // namespace
#endif
