/*
 * Runs the window model against a shell made of plain data, so window actions can be checked
 * without a real window. A WindowTest case scripts the shell's fields, calls the model, then reads
 * back both the model's list and what the shell recorded. No conversion runs: StartWorker only
 * records the job, so a started batch stays busy until the test itself calls OnJobDone. The plain
 * TEST cases need no model and check the control table and the splitting of the result text.
 */
#include "app/main_window_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_layout.h"
#include "platform/fs.h"
#include "window_fake_shell.h"

namespace {

using Paths = std::vector<std::u16string>;

struct CommandCase {
  Command command;
  Paths expected;  // the list after the command, from {r0, r1, r2} with r1 selected
};

TEST_F(WindowTest, CommandsReachTheirOperations) {
  const CommandCase cases[] = {
      {Command::RemoveSelected, {u"r0.jpg", u"r2.jpg"}},
      {Command::ClearList, {}},
      {Command::MoveUp, {u"r1.jpg", u"r0.jpg", u"r2.jpg"}},
      {Command::MoveDown, {u"r0.jpg", u"r2.jpg", u"r1.jpg"}},
      {Command::MoveTop, {u"r1.jpg", u"r0.jpg", u"r2.jpg"}},
      {Command::MoveBottom, {u"r0.jpg", u"r2.jpg", u"r1.jpg"}},
      {Command::AddFiles, {u"r0.jpg", u"r1.jpg", u"r2.jpg", u"chosen.jpg"}},
  };
  // ChooseFiles hands out this list when it is called, which is what puts chosen.jpg at the end in
  // the AddFiles case.
  shell.filesChosen = true;
  shell.chosenFiles = {u"chosen.jpg"};
  // One model and one shell serve the whole loop, so the list is rebuilt before each command to
  // undo what the last one did.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    List({u"r0.jpg", u"r1.jpg", u"r2.jpg"});
    // Has to come after List: a refresh clears the selection flags and sizes them to the new rows,
    // and selecting a row that is not there throws.
    shell.Select({1});
    model.Run(c.command);
    EXPECT_EQ(model.InputFiles(), c.expected);
    // Catches a command that changes the model's list but leaves the old rows on screen.
    EXPECT_EQ(shell.rows, model.InputFiles());
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(shell.workers.empty());
  }
  shell.folderChosen = true;
  shell.chosenFolder = u"/no/such/folder";
  model.Run(Command::AddFolder);
  // ASSERT and not EXPECT, because the next line indexes messages[0] and must not run on an empty
  // vector.
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, kTextEmptyFolder);
  // The list still holds the files of the last loop pass, so Convert has something to start with
  // and does not end in the empty-list warning.
  model.Run(Command::Convert);
  EXPECT_EQ(shell.workers.size(), 1u);
}

TEST(WindowLayout, EachButtonGivesItsCommandAndTheOtherControlsNone) {
  const struct {
    ControlId control;
    Command command;
  } buttons[] = {
      {ControlId::AddFiles, Command::AddFiles},     {ControlId::AddFolder, Command::AddFolder},
      {ControlId::RemoveSelected, Command::RemoveSelected}, {ControlId::ClearList, Command::ClearList},
      {ControlId::MoveUp, Command::MoveUp},         {ControlId::MoveDown, Command::MoveDown},
      {ControlId::MoveTop, Command::MoveTop},       {ControlId::MoveBottom, Command::MoveBottom},
      {ControlId::Convert, Command::Convert},
  };
  // CommandOf returns an optional. An empty one compares unequal to a plain Command, so a button
  // without a command fails here with no separate check.
  for (const auto& b : buttons) EXPECT_EQ(CommandOf(b.control), b.command) << static_cast<int>(b.control);
  // The check box, the label, the name box (its change notifications), the
  // list and the two lines of text do nothing.
  for (ControlId id : {ControlId::Merge, ControlId::MergeNameLabel, ControlId::MergeName, ControlId::FileList,
                       ControlId::Status, ControlId::SupportNote})
    EXPECT_EQ(CommandOf(id), std::nullopt) << static_cast<int>(id);
}

// The note under the status line names what converts documents here.
TEST(WindowLayout, SupportNoteNamesThisPlatformsOfficeSuite) {
  const ControlLayout* note = nullptr;
  // Taken by reference so that note points into the table itself; the address of a loop copy would
  // dangle after the loop.
  for (const ControlLayout& c : kControls)
    if (c.id == ControlId::SupportNote) note = &c;
  ASSERT_NE(note, nullptr);
#ifdef _WIN32
  EXPECT_EQ(std::u16string(note->text),
            u"支持：图片 / Word / Excel / PowerPoint / OFD / PDF；Word、Excel、PPT 转换需要本机已安装对应 Office 或 WPS 兼容组件。");
#else
  EXPECT_EQ(std::u16string(note->text), u"支持：图片 / Word / Excel / PowerPoint / OFD / PDF；Word、Excel、PPT 转换需要本机已安装 LibreOffice。");
#endif
}

TEST_F(WindowTest, StartConversionEntersTheBusyStateWithACopyOfTheInputs) {
  List({u"a.jpg", u"b.pdf"});
  shell.mergeChecked = true;
  shell.mergeName = u"  年度 报告";  // taken unchanged
  model.StartConversion();
  EXPECT_TRUE(model.Busy());
  EXPECT_TRUE(shell.convertEnabled);  // as the cancel button
  EXPECT_EQ(shell.convertText, u"取消");
  EXPECT_EQ(shell.status, u"正在处理，请稍候...");
  ASSERT_EQ(shell.workers.size(), 1u);
  // The job's copy is absolute; relative names resolve against the current folder.
  EXPECT_EQ(shell.workers[0].files,
            (std::vector<std::u16string>{platform::AbsolutePath(u"a.jpg"), platform::AbsolutePath(u"b.pdf")}));
  EXPECT_TRUE(shell.workers[0].merge);
  EXPECT_EQ(shell.workers[0].mergeName, u"  年度 报告");
  EXPECT_TRUE(shell.messages.empty());

  // While busy: another start does nothing, and the list is locked.
  model.StartConversion();
  EXPECT_EQ(shell.workers.size(), 1u);
  // The model's own list keeps the names as they were added, while the job got absolute ones, so
  // the locked list is compared with this snapshot and not with the job.
  const std::vector<std::u16string> listed = model.InputFiles();
  // Gives RemoveSelected and the move commands a row to act on. Without a selection they would
  // leave the list alone even if it were not locked.
  shell.Select({0});
  for (Command c : {Command::ClearList, Command::RemoveSelected, Command::MoveDown, Command::MoveBottom})
    model.Run(c);
  model.AddPaths({u"c.jpg"});
  model.AddDroppedPaths({u"d.jpg"});
  shell.filesChosen = true;
  shell.chosenFiles = {u"e.jpg"};
  model.Run(Command::AddFiles);
  EXPECT_EQ(model.InputFiles(), listed);
  EXPECT_EQ(shell.rows, listed);

  // Unlocked again once the result box is dismissed.
  std::u16string done = u"转换完成\n全部转换成功，共 1 个文件。";
  // The fake answers the result box at once, so the batch is over by the time this call returns.
  model.OnJobDone(&done);
  model.Run(Command::ClearList);
  EXPECT_TRUE(model.InputFiles().empty());
}

TEST_F(WindowTest, StartConversionTakesAtMost511CharactersOfTheName) {
  List({u"a.jpg"});
  // 600 characters go in and 511 come out: a long name is cut, not refused. This character is one
  // UTF-16 code unit, so the count here is in code units.
  shell.mergeName = std::u16string(600, u'名');
  model.StartConversion();
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_EQ(shell.workers[0].mergeName, std::u16string(511, u'名'));
  // mergeChecked is false by default; the name is still handed to the job, and the flag alone says
  // whether to merge.
  EXPECT_FALSE(shell.workers[0].merge);
}

TEST_F(WindowTest, StartConversionRefusesAnEmptyListAndReportsAFailedThread) {
  model.StartConversion();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0], (ShownMessage{u"请先添加需要转换的文件！", u"提示", MessageIcon::Warning}));
  EXPECT_FALSE(model.Busy());
  // statusHistory keeps each text that was set, so an empty history proves the status line was not
  // touched even for a moment.
  EXPECT_TRUE(shell.statusHistory.empty());

  List({u"a.jpg"});
  // StartWorker now returns false and drops the job. The checks below cover the way back to the
  // idle state: not busy, the button enabled with its start caption, no progress shown and closing
  // allowed.
  shell.workerStarts = false;
  model.StartConversion();
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[1], (ShownMessage{u"无法创建工作线程。", u"错误", MessageIcon::Error}));
  EXPECT_FALSE(model.Busy());
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_EQ(shell.convertText, u"一键转换为PDF(&C)");
  EXPECT_FALSE(shell.progressShown);
  EXPECT_TRUE(model.HandleCloseRequest());
}

// Without a line feed the whole payload becomes the text under the default caption 完成. A line feed
// in first place gives an empty caption, which is not replaced by that default. Later line feeds
// stay in the text, a trailing one included.
TEST(SplitJobDoneText, SplitsAtTheFirstLineFeedOnly) {
  struct Case {
    std::u16string payload, caption, text;
  } const cases[] = {
      {u"转换完成\n全部转换成功，共 2 个文件。", u"转换完成", u"全部转换成功，共 2 个文件。"},
      {u"no line feed at all", u"完成", u"no line feed at all"},
      {u"部分转换失败\n成功：1 个\n失败：1 个\n", u"部分转换失败", u"成功：1 个\n失败：1 个\n"},
      {u"\nonly text", u"", u"only text"},
      {u"caption only\n", u"caption only", u""},
      {u"", u"完成", u""},
  };
  for (const Case& c : cases) {
    JobDoneText done = SplitJobDoneText(c.payload);
    EXPECT_EQ(done.caption, c.caption);
    EXPECT_EQ(done.text, c.text);
  }
}

TEST_F(WindowTest, JobDoneShowsTheResultAndStaysBusyUntilTheBoxIsDismissed) {
  List({u"a.jpg"});
  model.StartConversion();
  std::u16string progress = u"正在转换 (1/1)：a.jpg";
  model.OnStatusText(&progress);
  // A null text is ignored, so the status must still be the progress line set just before.
  model.OnStatusText(nullptr);
  EXPECT_EQ(shell.status, progress);

  // Starts as the opposite of the expected value, so the check below fails if the handler is not
  // reached.
  bool closedDuringBox = true;
  std::u16string statusDuringBox;
  // Runs inside ShowMessage, before OnJobDone returns, and so plays the part of a user who tries
  // to close the window while the result box is open.
  shell.onMessage = [&](const ShownMessage& m) {
    // The refused close request shows a message of its own, which enters this handler again.
    // Without this test on the caption the two would call each other without end.
    if (m.caption != u"转换完成") return;
    statusDuringBox = shell.status;
    EXPECT_TRUE(model.Busy());
    closedDuringBox = model.HandleCloseRequest();
  };
  std::u16string payload = u"转换完成\n全部转换成功，共 1 个文件。\n\n输出目录：\n/x/";
  model.OnJobDone(&payload);

  // The status line is reset before the box appears, although the model counts as busy until the
  // box is gone.
  EXPECT_EQ(statusDuringBox, u"就绪");
  EXPECT_FALSE(closedDuringBox);
  // The result comes first and the refusal second, because the fake records a message before it
  // runs the handler.
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[0].text, u"全部转换成功，共 1 个文件。\n\n输出目录：\n/x/");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(shell.messages[1], (ShownMessage{u"正在转换，请稍候...", u"提示", MessageIcon::Information}));

  EXPECT_FALSE(model.Busy());
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_EQ(shell.finished, 1);
  EXPECT_TRUE(model.HandleCloseRequest());
  // Still two: a close request in the idle state is granted without a message.
  EXPECT_EQ(shell.messages.size(), 2u);
}

// A null payload means there is nothing to show, so no box appears and the status keeps its
// starting text. The busy state and the worker must still be released, or the window would go on
// refusing to close.
TEST_F(WindowTest, JobDoneWithoutPayloadStillEndsTheBatch) {
  List({u"a.jpg"});
  model.StartConversion();
  model.OnJobDone(nullptr);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.status, u"正在处理，请稍候...");
  EXPECT_FALSE(model.Busy());
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_EQ(shell.finished, 1);
}

TEST_F(WindowTest, DropHighlightPicksTheListColour) {
  EXPECT_EQ(model.ListBackgroundColour(), (Colour{255, 255, 255}));
  model.SetDropHighlight(true);
  EXPECT_TRUE(model.DropHighlight());
  EXPECT_EQ(model.ListBackgroundColour(), (Colour{255, 255, 200}));
  EXPECT_EQ(model.ListBackgroundColour().red, 255);
  EXPECT_EQ(model.ListBackgroundColour().blue, 200);
  model.SetDropHighlight(false);
  EXPECT_EQ(model.ListBackgroundColour(), (Colour{255, 255, 255}));
  // One repaint for each of the two highlight changes; asking for the colour causes none.
  EXPECT_EQ(shell.repaints, 2);
}

TEST(WindowLayout, ControlsAreUniqueAndInsideTheClientArea) {
  std::vector<int> ids;
  for (const ControlLayout& c : kControls) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.width, kClientWidth);
    EXPECT_LE(c.y + c.height, kClientHeight);
    // Compares addresses, so FindControl has to return the table entry itself. Two entries sharing
    // an id could not both pass.
    EXPECT_EQ(FindControl(c.id), &c);
    ids.push_back(static_cast<int>(c.id));
  }
  // Once sorted, the ids must read 0 to kControlCount - 1. That one comparison rules out
  // duplicates, gaps and ids out of range, which matters because the layout keeps its rectangles
  // in an array indexed by id.
  std::sort(ids.begin(), ids.end());
  std::vector<int> all;
  for (int id = 0; id < kControlCount; ++id) all.push_back(id);
  EXPECT_EQ(ids, all);
  EXPECT_EQ(FindControl(static_cast<ControlId>(kControlCount)), nullptr);
}

}  // namespace
