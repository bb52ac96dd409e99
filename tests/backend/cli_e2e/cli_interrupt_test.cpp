// An interrupted batch through the real binary: SIGINT, SIGTERM or SIGHUP
// while a (slow, stand-in) soffice converts ends its whole process group,
// removes the batch folder and the private LibreOffice folders, and exits
// with 128 + the signal number.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "process.h"
#include "support/temp_dir.h"

namespace {

// Starts a helper in its group as LibreOffice does, notes both process ids,
// and waits.
constexpr char kSlowSoffice[] = R"SH(#!/bin/sh
sleep 120 &
echo "$$ $!" >"$FAKE_SOFFICE_DIR/pids.tmp"
mv "$FAKE_SOFFICE_DIR/pids.tmp" "$FAKE_SOFFICE_DIR/pids"
wait
)SH";

bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  // Reparented and not yet reaped by its new parent: dead all the same.
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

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
  std::string pids;
  std::thread interrupter;
  options.beforeStart = [&](std::uint32_t pid) {
    interrupter = std::thread([&, pid] {
      // Once soffice runs, the batch is in the middle of its work.
      for (int i = 0; i < 600 && pids.empty(); ++i) {
        pids = ReadFileBytes(fake / u"pids");
        if (pids.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ::kill(static_cast<pid_t>(pid), s.number);
    });
  };
  const auto started = std::chrono::steady_clock::now();
  RunResult r = RunProgram(TolvexPdfPath(), {work / u"report.docx"}, options);
  interrupter.join();
  ASSERT_FALSE(pids.empty()) << "soffice never ran: " << r.err;
  EXPECT_EQ(r.exitCode, s.exitCode) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "it waited for soffice";

  const pid_t leader = static_cast<pid_t>(std::stol(pids.substr(0, pids.find(' '))));
  const pid_t helper = static_cast<pid_t>(std::stol(pids.substr(pids.find(' ') + 1)));
  for (pid_t pid : {leader, helper}) {
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      gone = Gone(pid);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
