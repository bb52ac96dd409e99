// Stale folders of ours are swept from the temporary folder; nothing else is:
// not a folder whose process still runs, not a look-alike without our marker,
// not a link, not a name of someone else's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/stale_folders.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using platform::ProcessStamp;

// A process id no system hands out (Linux caps ids at 2^22; Windows ids are
// multiples of four).
constexpr std::uint32_t kNoSuchProcess = 0x7FFFFFF1;

ProcessStamp ThisProcess() {
  ProcessStamp stamp;
  EXPECT_TRUE(platform::StampOfThisProcess(stamp));
  return stamp;
}

enum class Marker { ThisProcess, EarlierProcessWithOurId, NoSuchProcess, BeforeARestart, Garbage, None };

std::string MarkerText(Marker marker) {
  ProcessStamp stamp = ThisProcess();
  switch (marker) {
    case Marker::ThisProcess:
      break;
    case Marker::EarlierProcessWithOurId:
      stamp.start -= 1;
      break;
    case Marker::NoSuchProcess:
      stamp.pid = kNoSuchProcess;
      break;
    case Marker::BeforeARestart:
      stamp.boot = "0123-dead";
      break;
    case Marker::Garbage:
      return ProcessStampText(stamp) + "and more\n";
    case Marker::None:
      return {};
  }
  return ProcessStampText(stamp);
}

struct Row {
  const char16_t* name;
  Marker marker;
  bool removed;
};

TEST(StaleFolders, OnlyOurFoldersOfGoneProcessesAreRemoved) {
  const std::vector<Row> rows = {
      {u"TolvexPdfTools_1_10", Marker::ThisProcess, false},
      {u"tolvex_lo_live", Marker::ThisProcess, false},
      {u"TolvexPdfTools_2_20", Marker::EarlierProcessWithOurId, true},
      {u"tolvex_lo_gone", Marker::NoSuchProcess, true},
#ifndef _WIN32
      {u"TolvexPdfTools_3_30", Marker::BeforeARestart, true},
#endif
      {u"TolvexPdfTools_4_40", Marker::None, false},       // a look-alike without our marker
      {u"tolvex_lo_garbled", Marker::Garbage, false},      // a marker not in our exact form
      {u"TolvexPdfTools_", Marker::NoSuchProcess, false},  // the prefix alone is no name of ours
      {u"someone_else", Marker::NoSuchProcess, false},
      {u"Tolvex_lo_case", Marker::NoSuchProcess, false},
  };
  TempDir temp;
  for (const Row& row : rows) {
    const std::u16string folder = temp / row.name;
    ASSERT_TRUE(platform::CreateFolder(folder));
    // Something below, so that a removal has to take a whole tree.
    ASSERT_TRUE(platform::CreateFolder(PathJoin(folder, u"profile")));
    ASSERT_TRUE(platform::WriteNewFile(PathJoin(PathJoin(folder, u"profile"), u"in.docx"), "document"));
    if (row.marker != Marker::None) {
      ASSERT_TRUE(platform::WriteNewFile(PathJoin(folder, platform::kInUseMarkerName), MarkerText(row.marker)));
    }
  }
  // A file with one of our names is not a folder of ours.
  ASSERT_TRUE(platform::WriteNewFile(temp / u"tolvex_lo_file", MarkerText(Marker::NoSuchProcess)));

  std::size_t expected = 0;
  for (const Row& row : rows) expected += row.removed ? 1 : 0;
  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), expected);
  for (const Row& row : rows)
    EXPECT_EQ(platform::PathExists(temp / row.name), !row.removed) << Utf16ToUtf8(row.name);
  EXPECT_TRUE(platform::PathExists(temp / u"tolvex_lo_file"));
  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), 0u) << "a second sweep finds nothing more";
}

TEST(StaleFolders, MarkerFormIsExact) {
  ProcessStamp stamp;
  ASSERT_TRUE(platform::ParseProcessStamp("12 345 0a-f\n", stamp));
  EXPECT_EQ(stamp.pid, 12u);
  EXPECT_EQ(stamp.start, 345u);
  EXPECT_EQ(stamp.boot, "0a-f");
  ASSERT_TRUE(platform::ParseProcessStamp("12 0 -\n", stamp));
  EXPECT_EQ(stamp.boot, "");
  for (const char* bad : {"12 345 0a-f", "12 345\n", "0 345 -\n", "012 345 -\n", "12  345 -\n", "+12 345 -\n",
                          "12 345 0A\n", "12 345 - \n", "4294967296 1 -\n", "12 18446744073709551616 -\n", ""})
    EXPECT_FALSE(platform::ParseProcessStamp(bad, stamp)) << bad;
}

// Registering a folder for the interruption cleanup marks it in use; taking
// the registration back removes the marker, so a folder left for a look (or
// emptied and removed) is never mistaken for a stale one.
TEST(StaleFolders, RegistrationMarksAndUnregistrationUnmarks) {
  TempDir temp;
  const std::u16string folder = temp / u"TolvexPdfTools_9_90";
  ASSERT_TRUE(platform::CreateFolder(folder, /*privateToUser=*/true));
  platform::RegisterCleanupFolder(folder);
  std::string text;
  ASSERT_TRUE(platform::ReadInUseMarker(folder, text));
  ProcessStamp stamp;
  ASSERT_TRUE(platform::ParseProcessStamp(text, stamp));
  EXPECT_EQ(stamp.pid, platform::ProcessId());
  EXPECT_EQ(platform::StateOfStampedProcess(stamp), platform::StampedProcess::Running);
  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), 0u);
  platform::UnregisterCleanupFolder(folder);
  EXPECT_FALSE(platform::ReadInUseMarker(folder, text));
  EXPECT_TRUE(platform::RemoveEmptyFolder(folder)) << "nothing of the marker stays";
}

#ifndef _WIN32
// A link named like ours, to a folder whose marker names a gone process, is
// neither followed nor removed; nor is a folder whose marker is a link.
TEST(StaleFolders, LinksAreNeverFollowed) {
  TempDir temp, elsewhere;
  const std::u16string target = elsewhere / u"TolvexPdfTools_5_50";
  ASSERT_TRUE(platform::CreateFolder(target));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(target, platform::kInUseMarkerName), MarkerText(Marker::NoSuchProcess)));
  ASSERT_EQ(::symlink(Utf16ToUtf8(target).c_str(), Utf16ToUtf8(temp / u"TolvexPdfTools_5_50").c_str()), 0);

  const std::u16string linkedMarker = temp / u"tolvex_lo_linked";
  ASSERT_TRUE(platform::CreateFolder(linkedMarker));
  ASSERT_EQ(::symlink(Utf16ToUtf8(PathJoin(target, platform::kInUseMarkerName)).c_str(),
                      Utf16ToUtf8(PathJoin(linkedMarker, platform::kInUseMarkerName)).c_str()),
            0);

  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), 0u);
  EXPECT_TRUE(platform::PathExists(temp / u"TolvexPdfTools_5_50"));
  EXPECT_TRUE(platform::PathExists(PathJoin(target, platform::kInUseMarkerName)));
  EXPECT_TRUE(platform::PathExists(linkedMarker));
}

// A real other process: its folder stays while it runs and goes once it has
// ended (collected or not).
// A child ended and collected on every road out of a test, a failed
// assertion's too: left running, it would hold the suite's output open for
// ever.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(StaleFolders, AnotherProcessKeepsItsFolderUntilItEnds) {
  TempDir temp;
  const std::u16string folder = temp / u"tolvex_lo_child";
  ASSERT_TRUE(platform::CreateFolder(folder));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char ok = platform::MarkFolderInUse(folder) ? 'y' : 'n';
    (void)::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  const Reaper reaper{child};
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');

  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), 0u);
  EXPECT_TRUE(platform::PathExists(folder)) << "its process runs";
  ::kill(child, SIGKILL);
  // Dead but not collected yet: a zombie holds no folder.
  for (int i = 0; i < 200 && platform::SweepStaleFolders(temp.path()) == 0; ++i) ::usleep(10000);
  EXPECT_FALSE(platform::PathExists(folder));
}
#endif

#ifndef _WIN32
// An office started on a folder whose owner is gone (killed outright) still
// writes there: the folder stays while a process names it on its command
// line, as a file URL or a plain path, and goes once that process has ended.
TEST(StaleFolders, AFolderAnOfficeStillRunsOnStays) {
  TempDir temp;
  ProcessStamp gone = ThisProcess();
  gone.pid = kNoSuchProcess;
  const std::u16string folder = temp / u"tolvex_lo_office";
  const std::u16string other = temp / u"tolvex_lo_off";  // a name that only starts the same
  for (const std::u16string& f : {folder, other}) {
    ASSERT_TRUE(platform::CreateFolder(f));
    ASSERT_TRUE(platform::WriteNewFile(PathJoin(f, platform::kInUseMarkerName), ProcessStampText(gone)));
  }
  std::string path = Utf16ToUtf8(folder);
  while (path.back() == '/') path.pop_back();
  const std::string argument = "-env:UserInstallation=file://" + path + "/profile";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", "sleep 60; :", argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const Reaper reaper{child};
  // Until the child's command line is its own (after exec); /proc files
  // report no size, so they are read to their end.
  const std::string cmdline = "/proc/" + std::to_string(child) + "/cmdline";
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(cmdline);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now.find(argument) != std::string::npos) break;
    ::usleep(2000);
  }
  EXPECT_EQ(platform::SweepStaleFolders(temp.path()), 1u);
  EXPECT_TRUE(platform::PathExists(folder)) << "an office runs on it";
  EXPECT_FALSE(platform::PathExists(other));
  ::kill(child, SIGKILL);
  for (int i = 0; i < 200 && platform::SweepStaleFolders(temp.path()) == 0; ++i) ::usleep(10000);
  EXPECT_FALSE(platform::PathExists(folder));
}
#endif

}  // namespace
