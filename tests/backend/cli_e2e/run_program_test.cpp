// The test road itself: a program under test that crashes ends its run at
// once with a failure status (no debugger waits on it), and one that hangs is
// ended at its time limit together with what it started, failing the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

using namespace std::chrono_literals;

std::u16string Misbehaving() {
#ifdef _WIN32
  return BesideTestProgram(u"misbehaving_program.exe");
#else
  return BesideTestProgram(u"misbehaving_program");
#endif
}

TEST(RunProgram, ACrashEndsTheRunAtOnceWithTheCrashAsItsStatus) {
  RunOptions options;
  options.limit = 30s;  // far above a crash's own end; a debugger waiting on it hits it
  options.env = {{"ASAN_OPTIONS", "handle_segv=0"}};  // the runtime linked in leaves the fault alone
  RunResult r = RunProgram(Misbehaving(), {u"crash"}, options);
  EXPECT_FALSE(r.timedOut);
#ifdef _WIN32
  EXPECT_EQ(static_cast<DWORD>(r.exitCode), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << r.err;
#else
  EXPECT_EQ(r.exitCode, 128 + SIGSEGV) << r.err;
#endif
}

TEST(RunProgram, AHangIsEndedAtItsLimitWithWhatItStartedAndFailsTheTest) {
  RunOptions options;
  options.limit = 2s;
  RunResult r;
  EXPECT_NONFATAL_FAILURE(r = RunProgram(Misbehaving(), {u"hang"}, options),
                          "did not end within its time limit of 2 s");
  EXPECT_TRUE(r.timedOut);
  const unsigned long child = std::stoul(r.out.empty() ? "0" : r.out);
  ASSERT_NE(child, 0u) << "the hanging program did not start its child: " << r.out;
  EXPECT_TRUE(ProcessEndsWithin(static_cast<std::uint32_t>(child), 10s)) << "the child it started was left running";
}

}  // namespace
