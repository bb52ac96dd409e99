// The Windows console's Ctrl-C and close through the real tolvex-pdf.exe: the
// program runs in a console of its own, a batch of images keeps it busy, and
// console_event_sender.exe delivers the event as a user at that console would.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "platform/stale_folders.h"
#include "process.h"
#include "support/temp_dir.h"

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

class ConsoleInterrupt : public ::testing::Test {
 protected:
  TempDir dir;   // inputs and outputs
  TempDir temp;  // the program's %TEMP%

  void SetUp() override {
    const std::string bmp = ReadFileBytes(Sample(u"04-gradient.bmp"));
    ASSERT_FALSE(bmp.empty());
    for (int i = 0; i < kImages; ++i) ASSERT_TRUE(platform::WriteNewFile(dir / ImageName(i), bmp));
  }

  std::vector<std::u16string> Inputs() const {
    std::vector<std::u16string> inputs;
    for (int i = 0; i < kImages; ++i) inputs.push_back(dir / ImageName(i));
    return inputs;
  }

  // Runs the batch in a console of its own and, once its folder holds a
  // converted PDF (the batch is in the middle of its work), sends `event`.
  // With `whileWaiting` the program's output is read only after the event
  // was sent, so the program is by then waiting on its full error pipe.
  RunResult RunAndSend(const char16_t* event, bool whileWaiting, bool* sent) {
    RunOptions options;
    options.newConsole = true;
    const std::string tempPath = Utf16ToUtf8(temp.path());
    options.env = {{"TMP", tempPath}, {"TEMP", tempPath}};
    std::uint32_t pid = 0;
    auto send = [&] {
      bool busy = false;
      for (int i = 0; i < 1500 && !busy; ++i) {
        for (const std::u16string& folder : BatchFolders(temp.path())) busy |= PdfsIn(folder) > 0;
        if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      *sent = busy && RunProgram(BesideTestProgram(u"console_event_sender.exe"), {FormatText(u"%lu", pid), event}, {})
                              .exitCode == 0;
    };
    std::thread sender;
    options.beforeStart = [&](std::uint32_t started) {
      pid = started;
      if (!whileWaiting) sender = std::thread(send);
    };
    if (whileWaiting) options.beforeReading = send;
    RunResult r = RunProgram(TolvexPdfPath(), Inputs(), options);
    if (sender.joinable()) sender.join();
    return r;
  }
};

// The first Ctrl-C cancels as the window's button does: the image in progress
// finishes, the rest are skipped, what was converted is placed beside its
// input, the batch folder goes, "已取消", exit status 130.
TEST_F(ConsoleInterrupt, CtrlCCancelsTheBatchKeepsWhatWasPlacedAndRemovesItsFolder) {
  bool sent = false;
  RunResult r = RunAndSend(u"ctrl-c", /*whileWaiting=*/false, &sent);
  ASSERT_TRUE(sent) << "the batch ended before the event could be sent: " << r.err;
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
}

// Closing the console: Windows runs the console handler, which removes the
// batch folder and exits with 129. Wine (8.0) never calls a handler for the
// close; it ends a program that is waiting at that moment (here on its full
// error pipe, which the test reads only after the close) with status 0 and
// leaves a busy one running. The folder of the ended program stays, marked
// with its process, and the next start removes it. Either way nothing is left
// once the program has started again. (ConsoleHandler below calls the
// handler itself.)
TEST_F(ConsoleInterrupt, ClosingTheConsoleLeavesNoBatchFolderBehindTheNextStart) {
  bool sent = false;
  RunResult r = RunAndSend(u"close", /*whileWaiting=*/true, &sent);
  ASSERT_TRUE(sent) << "the batch ended before the event could be sent: " << r.err;
  const std::vector<std::u16string> left = BatchFolders(temp.path());
  if (r.exitCode == 129) {
    EXPECT_TRUE(left.empty()) << "the handler ran but left the batch folder";
  } else {
    ASSERT_EQ(left.size(), 1u) << "exit " << r.exitCode << ": " << r.err;
    std::string marker;
    EXPECT_TRUE(platform::ReadInUseMarker(left[0], marker)) << "the folder left is not marked in use";
  }

  RunOptions again;
  const std::string tempPath = Utf16ToUtf8(temp.path());
  again.env = {{"TMP", tempPath}, {"TEMP", tempPath}};
  const std::u16string one = dir / u"one.bmp";
  ASSERT_TRUE(platform::WriteNewFile(one, ReadFileBytes(Sample(u"04-gradient.bmp"))));
  RunResult next = RunProgram(TolvexPdfPath(), {one}, again);
  EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_TRUE(BatchFolders(temp.path()).empty()) << "the next start did not remove the folder left";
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
