// An interrupted batch through the real binary: SIGINT, SIGTERM or SIGHUP
// while a (slow, stand-in) soffice converts ends its whole process group,
// removes the batch folder and the private LibreOffice folders, and exits
// with 128 + the signal number.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "tolvex_pdf.h"
#include "support/line_fifo.h"
#include "support/temp_dir.h"

namespace {

// Starts a helper in its group as LibreOffice does, says both process ids
// into the test's pipe, and waits.
constexpr char kSlowSoffice[] = R"SH(#!/bin/sh
sleep 120 &
echo "$$ $!" >"$FAKE_SOFFICE_DIR/pids"
wait
)SH";

struct Signal {
  int number;
  int exitCode;
  const char* name;
};

class CliInterrupt : public ::testing::TestWithParam<Signal> {};

TEST_P(CliInterrupt, EndsLibreOfficeRemovesEveryFolderAndExitsWith128PlusTheSignal) {
  const Signal& s = GetParam();
  TempDir fake, tmp, work;
  const std::u16string script = fake / u"soffice";
  ASSERT_TRUE(platform::WriteNewFile(script, kSlowSoffice));
  ASSERT_EQ(::chmod(Utf16ToUtf8(script).c_str(), 0700), 0);
  ASSERT_TRUE(platform::WriteNewFile(work / u"report.docx", "content"));
  std::string fakeFolder = Utf16ToUtf8(fake.path());
  fakeFolder.pop_back();
  const char* path = ::getenv("PATH");

  RunOptions options;
  options.env = {{"PATH", fakeFolder + ":" + (path ? path : "")},
                 {"FAKE_SOFFICE_DIR", fakeFolder},
                 {"TMPDIR", Utf16ToUtf8(tmp.path())}};
  LineFifo said(fake / u"pids");
  std::string pids;
  std::thread interrupter;
  options.beforeStart = [&](std::uint32_t pid) {
    interrupter = std::thread([&, pid] {
      // Once soffice runs, the batch is in the middle of its work.
      pids = said.WaitForLine();
      ::kill(static_cast<pid_t>(pid), s.number);
    });
  };
  const auto started = std::chrono::steady_clock::now();
  RunResult r = RunProgram(TolvexPdfPath(), {work / u"report.docx"}, options);
  interrupter.join();
  ASSERT_FALSE(pids.empty()) << "soffice never ran: " << r.err;
  EXPECT_EQ(r.exitCode, s.exitCode) << r.err;
  // The first Ctrl-C cancels, and says so before the batch has stopped.
  EXPECT_EQ(r.err.find("正在取消…") != std::string::npos, s.number == SIGINT) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "it waited for soffice";

  const pid_t leader = static_cast<pid_t>(std::stol(pids.substr(0, pids.find(' '))));
  const pid_t helper = static_cast<pid_t>(std::stol(pids.substr(pids.find(' ') + 1)));
  for (pid_t pid : {leader, helper}) {
    const bool gone = ProcessEndsWithin(static_cast<std::uint32_t>(pid), std::chrono::seconds(2));
    EXPECT_TRUE(gone) << "process " << pid << " of soffice's group survived";
    if (!gone) ::kill(pid, SIGKILL);
  }
  // Neither the batch folder nor a LibreOffice folder is left, and no output.
  EXPECT_TRUE(platform::ListFolder(tmp.path(), u"").empty());
  EXPECT_FALSE(platform::PathExists(work / u"report.pdf"));
  EXPECT_TRUE(platform::PathExists(work / u"report.docx"));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterrupt,
                         ::testing::Values(Signal{SIGINT, 130, "SIGINT"}, Signal{SIGTERM, 143, "SIGTERM"},
                                           Signal{SIGHUP, 129, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
