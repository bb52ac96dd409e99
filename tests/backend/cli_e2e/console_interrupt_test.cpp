// The Windows console's Ctrl-C, Ctrl-Break and close through the real tolvex-pdf.exe: the
// program runs in a console of its own, a batch of images keeps it busy, and
// console_event_sender.exe delivers the event as a user at that console would.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/stale_folders.h"
#include "tolvex_pdf.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace {

// Enough that the batch is still converting when the event arrives, with
// several images converting at once.
constexpr int kImages = 1500;

std::u16string Sample(std::u16string_view name) { return PathJoin(Utf8ToUtf16(TOLVEX_SAMPLES_DIR), name); }

std::u16string ImageName(int i) { return FormatText(u"img%03d.bmp", static_cast<std::int32_t>(i)); }

// The batch folders in `temp`.
std::vector<std::u16string> BatchFolders(const std::u16string& temp) {
  std::vector<std::u16string> folders;
  for (const platform::FolderEntry& e : platform::ListFolder(temp, u""))
    if (e.name.rfind(u"TolvexPdfTools_", 0) == 0) folders.push_back(temp + e.name);
  return folders;
}

std::size_t PdfsIn(const std::u16string& folder) { return platform::ListFolder(folder, u".pdf").size(); }

// What Wine prints for a process that faults.
bool Faulted(const RunResult& r) { return r.err.find("Unhandled") != std::string::npos; }

class ConsoleInterrupt : public ::testing::Test {
 protected:
  TempDir dir;   // inputs and outputs
  TempDir temp;  // the program's %TEMP%

  void SetUp() override {
    const std::string bmp = ReadFileBytes(Sample(u"04-gradient.bmp"));
    ASSERT_FALSE(bmp.empty());
    for (int i = 0; i < kImages; ++i) ASSERT_TRUE(platform::WriteNewFile(dir / ImageName(i), bmp));
  }

  // Runs the batch over `dir` in a console of its own and sends `event`
  // once the program reports that it has started the 40th image: by then,
  // with at most eight images converting at once, images are converting and
  // earlier ones are done. Until the event is out nothing more of the
  // program's output is read, so that, its error pipe full, it cannot run on
  // to the end of the batch meanwhile. `sent` says whether the event went out.
  RunResult RunAndSend(const char16_t* event, bool* sent) {
    RunOptions options;
    options.newConsole = true;
    const std::string tempPath = Utf16ToUtf8(temp.path());
    options.env = {{"TMP", tempPath}, {"TEMP", tempPath}};
    std::uint32_t pid = 0;
    options.beforeStart = [&](std::uint32_t started) { pid = started; };
    std::thread sender;
    std::promise<void> out;
    std::once_flag once;
    auto isOut = [&] { std::call_once(once, [&] { out.set_value(); }); };
    *sent = false;
    options.onError = [&](const std::string& err) {
      if (sender.joinable() || err.find(" (40/") == std::string::npos) return;
      // The sender waits for the program to end after a close: on a thread.
      sender = std::thread([&, pid] {
        RunOptions senderOptions;
        senderOptions.onError = [&](const std::string& said) {
          if (said.find("sent") != std::string::npos) isOut();
        };
        *sent = RunProgram(BesideTestProgram(u"console_event_sender.exe"), {FormatText(u"%lu", pid), event},
                           senderOptions)
                    .exitCode == 0;
        isOut();
      });
      out.get_future().wait();
    };
    // The folder, not its files: 1 500 paths would not fit a command line.
    RunResult r = RunProgram(TolvexPdfPath(), {dir.path()}, options);
    if (sender.joinable()) sender.join();
    return r;
  }

  // The folder left by a run that no handler cleaned up goes at the next
  // start.
  void ExpectTheNextStartRemovesWhatIsLeft() {
    RunOptions again;
    const std::string tempPath = Utf16ToUtf8(temp.path());
    again.env = {{"TMP", tempPath}, {"TEMP", tempPath}};
    const std::u16string one = dir / u"one.bmp";
    ASSERT_TRUE(platform::WriteNewFile(one, ReadFileBytes(Sample(u"04-gradient.bmp"))));
    RunResult next = RunProgram(TolvexPdfPath(), {one}, again);
    EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
    EXPECT_TRUE(BatchFolders(temp.path()).empty()) << "the next start did not remove the folder left";
  }
};

// The first Ctrl-C cancels as the window's button does: the images in
// progress finish, the rest are skipped, what was converted is placed beside
// its input, the batch folder goes, "已取消", exit status 130.
TEST_F(ConsoleInterrupt, CtrlCCancelsTheBatchKeepsWhatWasPlacedAndRemovesItsFolder) {
  bool sent = false;
  RunResult r = RunAndSend(u"ctrl-c", &sent);
  ASSERT_TRUE(sent) << "the event could not be sent: " << r.err;
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  const std::u16string out = Utf8ToUtf16(r.out);
  EXPECT_EQ(out.rfind(u"已取消\n成功：", 0), 0u) << r.out;

  const std::size_t placed = PdfsIn(dir.path());
  EXPECT_GT(placed, 0u);
  EXPECT_LT(placed, static_cast<std::size_t>(kImages)) << "the batch was not stopped";
  EXPECT_NE(out.find(FormatText(u"成功：%llu 个\n", static_cast<std::uint64_t>(placed))), std::u16string::npos)
      << r.out;
  EXPECT_EQ(platform::ListFolder(dir.path(), u".bmp").size(), static_cast<std::size_t>(kImages));
  EXPECT_TRUE(BatchFolders(temp.path()).empty()) << "the batch folder stayed behind";
  EXPECT_FALSE(Faulted(r)) << r.err;
  // Said at once, and no progress line after it.
  const std::size_t cancelling = r.err.find("正在取消…");
  ASSERT_NE(cancelling, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("正在转换", cancelling), std::string::npos) << r.err;
}

// Ctrl-Break ends the program by the road the console's close takes on
// Windows: the batch is stopped first (its images finish, it reports
// "已取消"), then the cleanup removes what is left and ends the process with
// 130. No worker is cut off inside GDI+.
TEST_F(ConsoleInterrupt, CtrlBreakStopsTheBatchThenEndsTheProgramLeavingNoFolder) {
  if (UnderWine()) GTEST_SKIP() << "Wine (8.0) cannot generate Ctrl-Break; CloseRoad below takes the same road";
  bool sent = false;
  RunResult r = RunAndSend(u"ctrl-break", &sent);
  ASSERT_TRUE(sent) << "the event could not be sent: " << r.err;
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  EXPECT_EQ(Utf8ToUtf16(r.out).rfind(u"已取消\n", 0), 0u) << "the batch was not stopped first: " << r.out;
  EXPECT_LT(PdfsIn(dir.path()), static_cast<std::size_t>(kImages)) << "the batch was not stopped";
  EXPECT_TRUE(BatchFolders(temp.path()).empty()) << "the batch folder stayed behind";
  EXPECT_FALSE(Faulted(r)) << r.err;
}

// Closing the console. Windows calls the console handler, which stops the
// batch as Ctrl-Break does, removes the batch folder and exits with 129.
// Wine (8.0) calls no handler: when the console goes, its server ends every
// process of that console from outside, with status 0, wherever its threads
// are; the folder stays, marked with its process, and the next start
// removes it. The test says which of the two it saw and checks that one.
// (ConsoleHandler below calls the handler itself, as Windows would.)
TEST_F(ConsoleInterrupt, ClosingTheConsoleLeavesNoBatchFolderBehindTheNextStart) {
  bool sent = false;
  RunResult r = RunAndSend(u"close", &sent);
  ASSERT_TRUE(sent) << "the event could not be sent: " << r.err;
  EXPECT_FALSE(Faulted(r)) << r.err;
  const std::vector<std::u16string> left = BatchFolders(temp.path());
  if (!UnderWine()) {
    std::printf("seen: the console handler ran (exit %d)\n", r.exitCode);
    EXPECT_EQ(r.exitCode, 129) << r.out << r.err;
    EXPECT_EQ(Utf8ToUtf16(r.out).rfind(u"已取消\n", 0), 0u) << "the batch was not stopped first: " << r.out;
    EXPECT_TRUE(left.empty()) << "the handler ran but left the batch folder";
    return;
  }
  std::printf("seen: Wine ended the console's process from outside (exit %d)\n", r.exitCode);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.empty()) << "the batch ran on to its end: the close did not reach it: " << r.out;
  ASSERT_EQ(left.size(), 1u) << "exit " << r.exitCode << ": " << r.err;
  std::string marker;
  EXPECT_TRUE(platform::ReadInUseMarker(left[0], marker)) << "the folder left is not marked in use";
  ExpectTheNextStartRemovesWhatIsLeft();
}

// The road Windows takes on the console's close, around a real batch of
// images, many times over: the handlers called as Windows calls them (the
// probe does, since Wine does not) stop the batch first, its workers leave
// GDI+, "已取消" is reported, then the folder goes and the process ends with
// 129, never faulting.
TEST_F(ConsoleInterrupt, CloseRoadStopsTheBatchRemovesItsFolderAndEndsCleanlyEveryTime) {
  RunOptions options;
  const std::string tempPath = Utf16ToUtf8(temp.path());
  options.env = {{"TMP", tempPath}, {"TEMP", tempPath}};
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    RunResult r = RunProgram(BesideTestProgram(u"console_close_batch_probe.exe"), {dir.path()}, options);
    EXPECT_EQ(r.exitCode, 129) << r.out << r.err;
    EXPECT_EQ(Utf8ToUtf16(r.out).rfind(u"已取消\n", 0), 0u) << "the batch was not stopped first: " << r.out;
    EXPECT_FALSE(Faulted(r)) << r.err;
    EXPECT_TRUE(BatchFolders(temp.path()).empty()) << "the batch folder stayed behind";
    if (HasFailure()) break;
  }
}

// The handler itself, called as Windows calls it on each event.
struct HandlerCase {
  DWORD event;
  int exitCode;  // 3: the handler declined
  bool removed;
  const char* name;
};

class ConsoleHandler : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(ConsoleHandler, RemovesTheRegisteredFoldersAndExits) {
  const HandlerCase& c = GetParam();
  TempDir temp;
  const std::u16string folder = temp / u"TolvexPdfTools_1_1";
  RunResult r = RunProgram(BesideTestProgram(u"console_close_probe.exe"),
                           {folder, FormatText(u"%lu", static_cast<std::uint32_t>(c.event))}, {});
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(platform::PathExists(folder), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleHandler,
                         ::testing::Values(HandlerCase{CTRL_CLOSE_EVENT, 129, true, "Close"},
                                           HandlerCase{CTRL_SHUTDOWN_EVENT, 129, true, "Shutdown"},
                                           HandlerCase{CTRL_BREAK_EVENT, 130, true, "CtrlBreak"},
                                           HandlerCase{7, 3, false, "UnknownEvent"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
