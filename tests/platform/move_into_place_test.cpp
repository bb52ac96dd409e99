// A move across volumes copies beside the target and then links the copy into
// place: the target name never holds part of a file, whatever ends the copy.
#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace {

std::size_t EntriesIn(const std::u16string& folder) { return platform::ListFolder(folder, u"").size(); }

TEST(MoveIntoPlace, CopiesBesideTheTargetAndLeavesNoPartialFile) {
  TempDir from, to;
  const std::string bytes(300000, 'x');
  ASSERT_TRUE(platform::WriteNewFile(from / u"0001.pdf", bytes));
  // A name of a partial copy already taken (a crashed run's) is stepped over
  // and stays as it is.
  ASSERT_TRUE(platform::WriteNewFile(platform::PartialFileName(to / u"结果.pdf", 0), "planted"));

  EXPECT_EQ(platform::CopyFileIntoPlace(from / u"0001.pdf", to / u"结果.pdf"), platform::MoveStatus::Moved);
  EXPECT_EQ(ReadFileBytes(to / u"结果.pdf"), bytes);
  EXPECT_FALSE(platform::PathExists(from / u"0001.pdf"));
  EXPECT_EQ(ReadFileBytes(platform::PartialFileName(to / u"结果.pdf", 0)), "planted");
  EXPECT_EQ(EntriesIn(to.path()), 2u) << "a partial copy was left";
}

TEST(MoveIntoPlace, AnExistingTargetStaysAndTheSourceWithIt) {
  TempDir from, to;
  ASSERT_TRUE(platform::WriteNewFile(from / u"0001.pdf", "new"));
  ASSERT_TRUE(platform::WriteNewFile(to / u"a.pdf", "user's file"));
  EXPECT_EQ(platform::CopyFileIntoPlace(from / u"0001.pdf", to / u"a.pdf"), platform::MoveStatus::TargetExists);
  EXPECT_EQ(ReadFileBytes(to / u"a.pdf"), "user's file");
  EXPECT_EQ(ReadFileBytes(from / u"0001.pdf"), "new");
  EXPECT_EQ(EntriesIn(to.path()), 1u);
  EXPECT_EQ(platform::CopyFileIntoPlace(from / u"missing.pdf", to / u"b.pdf"), platform::MoveStatus::Failed);
  EXPECT_EQ(EntriesIn(to.path()), 1u);
}

#ifndef _WIN32
// A child copies a large file into place with the interruption cleanup
// installed and is ended by SIGTERM at a range of moments: before, during
// and after the copy. Each time the target holds the whole file or nothing,
// and no partial copy is left beside it.
TEST(MoveIntoPlace, InterruptedAnywhereTheTargetIsWholeOrAbsent) {
  TempDir from, to;
  const std::size_t size = 48u << 20;
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 4096) bytes[i] = static_cast<char>(i >> 12);
  bool sawWhole = false, sawNone = false;
  for (int delayUs : {0, 200, 1000, 3000, 8000, 15000, 30000, 60000, 120000, 400000}) {
    SCOPED_TRACE(delayUs);
    const std::u16string source = from / u"0001.pdf", target = to / u"merged.pdf";
    platform::RemoveFile(target);
    platform::RemoveFile(source);
    ASSERT_TRUE(platform::WriteNewFile(source, bytes));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::InstallInterruptCleanup();
      ::close(ready[0]);
      (void)!::write(ready[1], "r", 1);
      const bool moved = platform::CopyFileIntoPlace(source, target) == platform::MoveStatus::Moved;
      ::pause();  // the signal still comes: the exit code shows it was the cleanup's
      ::_exit(moved ? 0 : 1);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
    const bool placed = platform::PathExists(target);
    if (placed) {
      EXPECT_TRUE(ReadFileBytes(target) == bytes) << "a partial file at the target";
    }
    (placed ? sawWhole : sawNone) = true;
    EXPECT_EQ(EntriesIn(to.path()), placed ? 1u : 0u) << "a partial copy was left";
  }
  // The delays reach both sides of the placement; where one side is never
  // seen the test shows nothing of the other.
  EXPECT_TRUE(sawWhole);
  EXPECT_TRUE(sawNone);
}
#endif

}  // namespace
