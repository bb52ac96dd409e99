#include "app/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_list.h"
#include "app/window_layout.h"
#include "window_fake_shell.h"

namespace {

using Paths = std::vector<std::u16string>;

struct CommandCase {
  int id;
  Paths expected;  // the list after the command, from {r0, r1, r2} with r1 selected
};

TEST_F(WindowTest, CommandsRouteByControlIdentifier) {
  const CommandCase cases[] = {
      {IDC_REMOVE_SELECTED, {u"r0", u"r2"}},
      {IDC_CLEAR_LIST, {}},
      {IDC_MOVE_UP, {u"r1", u"r0", u"r2"}},
      {IDC_MOVE_DOWN, {u"r0", u"r2", u"r1"}},
      {IDC_MOVE_TOP, {u"r1", u"r0", u"r2"}},
      {IDC_MOVE_BOTTOM, {u"r0", u"r2", u"r1"}},
      {IDC_ADD_FILES, {u"r0", u"r1", u"r2", u"chosen.jpg"}},
      // The check box, the label, the name box (its change notifications) and
      // unknown identifiers do nothing.
      {IDC_MERGE, {u"r0", u"r1", u"r2"}},
      {IDC_MERGE_NAME_LABEL, {u"r0", u"r1", u"r2"}},
      {IDC_MERGE_NAME, {u"r0", u"r1", u"r2"}},
      {IDC_FILE_LIST, {u"r0", u"r1", u"r2"}},
      {IDC_STATUS, {u"r0", u"r1", u"r2"}},
      {0, {u"r0", u"r1", u"r2"}},
      {4242, {u"r0", u"r1", u"r2"}},
  };
  shell.filesChosen = true;
  shell.chosenFiles = {u"chosen.jpg"};
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.id);
    g_inputFiles = {u"r0", u"r1", u"r2"};
    RefreshListBox();
    shell.Select({1});
    RouteCommand(c.id);
    EXPECT_EQ(g_inputFiles, c.expected);
    EXPECT_EQ(shell.rows, g_inputFiles);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(shell.workers.empty());
  }
  RouteCommand(IDC_CONVERT);
  EXPECT_EQ(shell.workers.size(), 1u);
  shell.folderChosen = true;
  shell.chosenFolder = u"/no/such/folder";
  RouteCommand(IDC_ADD_FOLDER);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, kTextEmptyFolder);
}

TEST_F(WindowTest, StartConversionEntersTheBusyStateWithACopyOfTheInputs) {
  g_inputFiles = {u"a.jpg", u"b.pdf"};
  shell.mergeChecked = true;
  shell.mergeName = u"  年度 报告 ";  // taken unchanged
  StartConversion();
  EXPECT_TRUE(g_busy);
  EXPECT_FALSE(shell.convertEnabled);
  EXPECT_EQ(shell.status, u"正在处理，请稍候...");
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_EQ(shell.workers[0].files, g_inputFiles);
  EXPECT_TRUE(shell.workers[0].merge);
  EXPECT_EQ(shell.workers[0].mergeName, u"  年度 报告 ");
  EXPECT_TRUE(shell.messages.empty());

  // While busy: another start does nothing; the list may change meanwhile.
  StartConversion();
  EXPECT_EQ(shell.workers.size(), 1u);
  ClearList();
  EXPECT_EQ(shell.workers[0].files.size(), 2u);
}

TEST_F(WindowTest, StartConversionTakesAtMost511CharactersOfTheName) {
  g_inputFiles = {u"a.jpg"};
  shell.mergeName = std::u16string(600, u'名');
  StartConversion();
  ASSERT_EQ(shell.workers.size(), 1u);
  EXPECT_EQ(shell.workers[0].mergeName, std::u16string(511, u'名'));
  EXPECT_FALSE(shell.workers[0].merge);
}

TEST_F(WindowTest, StartConversionRefusesAnEmptyListAndReportsAFailedThread) {
  StartConversion();
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, u"请先添加需要转换的文件！");
  EXPECT_EQ(shell.messages[0].caption, u"提示");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Warning);
  EXPECT_FALSE(g_busy);
  EXPECT_TRUE(shell.statusHistory.empty());

  g_inputFiles = {u"a.jpg"};
  shell.workerStarts = false;
  StartConversion();
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[1].text, u"无法创建工作线程。");
  EXPECT_EQ(shell.messages[1].caption, u"错误");
  EXPECT_EQ(shell.messages[1].icon, MessageIcon::Error);
  EXPECT_FALSE(g_busy);
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_TRUE(HandleCloseRequest());
}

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
  g_inputFiles = {u"a.jpg"};
  StartConversion();
  std::u16string progress = u"正在转换 (1/1)：a.jpg";
  OnStatusText(&progress);
  OnStatusText(nullptr);
  EXPECT_EQ(shell.status, progress);

  bool closedDuringBox = true;
  std::u16string statusDuringBox;
  shell.onMessage = [&](const ShownMessage& m) {
    if (m.caption != u"转换完成") return;
    statusDuringBox = shell.status;
    EXPECT_TRUE(g_busy);
    closedDuringBox = HandleCloseRequest();
  };
  std::u16string payload = u"转换完成\n全部转换成功，共 1 个文件。\n\n输出目录：\n/x/";
  OnJobDone(&payload);

  EXPECT_EQ(statusDuringBox, u"就绪");
  EXPECT_FALSE(closedDuringBox);
  ASSERT_EQ(shell.messages.size(), 2u);
  EXPECT_EQ(shell.messages[0].text, u"全部转换成功，共 1 个文件。\n\n输出目录：\n/x/");
  EXPECT_EQ(shell.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(shell.messages[1].text, u"正在转换，请稍候...");
  EXPECT_EQ(shell.messages[1].caption, u"提示");
  EXPECT_EQ(shell.messages[1].icon, MessageIcon::Information);

  EXPECT_FALSE(g_busy);
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_EQ(shell.finished, 1);
  EXPECT_TRUE(HandleCloseRequest());
  EXPECT_EQ(shell.messages.size(), 2u);
}

TEST_F(WindowTest, JobDoneWithoutPayloadStillEndsTheBatch) {
  g_inputFiles = {u"a.jpg"};
  StartConversion();
  OnJobDone(nullptr);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_EQ(shell.status, u"正在处理，请稍候...");
  EXPECT_FALSE(g_busy);
  EXPECT_TRUE(shell.convertEnabled);
  EXPECT_EQ(shell.finished, 1);
}

TEST_F(WindowTest, DropHighlightPicksTheListColour) {
  EXPECT_EQ(ListBackgroundColour(), 0xFFFFFFu);
  SetDropHighlight(true, nullptr);
  EXPECT_TRUE(g_dropHighlight);
  EXPECT_EQ(ListBackgroundColour(), 0xC8FFFFu);
  EXPECT_EQ(ColourRed(ListBackgroundColour()), 255);
  EXPECT_EQ(ColourBlue(ListBackgroundColour()), 200);
  SetDropHighlight(false, nullptr);
  EXPECT_EQ(ListBackgroundColour(), 0xFFFFFFu);
  EXPECT_EQ(shell.repaints, 2);
}

TEST(WindowLayout, ControlsAreUniqueAndInsideTheClientArea) {
  std::vector<int> ids;
  for (const ControlLayout& c : kControls) {
    SCOPED_TRACE(c.id);
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.width, kClientWidth);
    EXPECT_LE(c.y + c.height, kClientHeight);
    EXPECT_EQ(FindControl(c.id), &c);
    ids.push_back(c.id);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<int> all;
  for (int id = IDC_FILE_LIST; id <= IDC_SUPPORT_NOTE; ++id) all.push_back(id);
  EXPECT_EQ(ids, all);
  EXPECT_EQ(FindControl(999), nullptr);
}

}  // namespace
