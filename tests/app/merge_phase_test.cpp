// The merge phase with a fake merge: output naming, every outcome and its
// texts, and that no file of the user is ever replaced.
#include "app/merge_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_fakes.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// The fake engines are shared by all tests through Fakes(): a test sets there what they will
// answer, runs a batch, and reads back what they were called with.
class MergePhaseTest : public ::testing::Test {
 protected:
  // Without this reset a status, a failing name or a planted file from one test would carry over
  // into the next.
  void SetUp() override { Fakes() = FakeEngines(); }
  TempDir dir;
};

TEST_F(MergePhaseTest, WritesBesideTheFirstUsableInputThenTakesTheNextName) {
  ASSERT_TRUE(platform::CreateFolder(dir / u"sub"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"sub/Doc.PDF", "pdf"));
  // The first input fails to convert, so it cannot decide the folder. Doc.PDF is the first usable
  // one, which puts the target in sub.
  Fakes().failWith = {{u"broken.jpg", u"无法解码图片"}};
  Fakes().result.pageCount = 3;
  Fakes().result.bookmarkCount = 2;
  // Either separator goes in; the batch works on the absolute form, which
  // on Windows has every separator as "\".
  const std::vector<std::u16string> inputs = {dir / u"broken.jpg", dir / u"sub/Doc.PDF", dir / u"x.png"};
  Fakes().result.mergedSources = {platform::AbsolutePath(inputs[1]), u"tmp"};

  BatchRun first(inputs, true);
  const std::u16string target = platform::AbsolutePath(dir / u"sub/转换结果_合并.pdf");
  EXPECT_EQ(first.text(), u"合并完成\n已生成：\n" + target + u"\n\n共 3 页 / 2 个书签（并入 2 个文件）" +
                              u"\n\n转换失败 1 个：\nbroken.jpg  (无法解码图片)\n");
  EXPECT_EQ(ReadFileBytes(target), "merged");
  // Titles are the file names without extension, and only for sources that reach the merge: the
  // failed picture leaves no gap.
  EXPECT_EQ(Fakes().mergeTitles, (std::vector<std::u16string>{u"Doc", u"x"}));
  ASSERT_EQ(Fakes().mergePaths.size(), 2u);
  // An input that is already a PDF is handed over as the user's own file, not as a copy.
  EXPECT_EQ(Fakes().mergePaths[0], platform::AbsolutePath(inputs[1]));
  // The converted picture is numbered by its place in the input list, so x.png is 0003 even though
  // the first input failed.
  EXPECT_EQ(PathFileName(Fakes().mergePaths[1]), u"0003.pdf");
  // Written in the batch's own folder first, which is gone afterwards,
  // under the target's name: the merged document is titled after it.
  EXPECT_NE(Fakes().mergeOutput, target);
  EXPECT_EQ(PathFileName(Fakes().mergeOutput), u"转换结果_合并.pdf");
  EXPECT_FALSE(platform::PathExists(PathDirectory(Fakes().mergeOutput)));
  EXPECT_EQ(first.statuses.back(), u"正在合并PDF...");
  EXPECT_EQ(first.outcome.result, BatchResult::Merged);
  // The merged document counts as one product however many files went into it, and one failed
  // input does not turn the result into a failure.
  EXPECT_EQ(first.outcome.produced, 1);
  EXPECT_EQ(first.outcome.skipped, 0);
  EXPECT_EQ(first.outcome.failed.size(), 1u);

  // The same inputs again, with the first result still in place: the new document takes the number
  // (2) and the old one is left alone.
  BatchRun second(inputs, true);
  EXPECT_EQ(ReadFileBytes(dir / u"sub/转换结果_合并(2).pdf"), "merged");
  EXPECT_EQ(PathFileName(Fakes().mergeOutput), u"转换结果_合并.pdf") << "the name given, not the number taken";
  EXPECT_EQ(ReadFileBytes(dir / u"sub/Doc.PDF"), "pdf");
}

// The box names the skipped and the repaired inputs with plain reasons; the
// engine's lines stay in the log.
TEST_F(MergePhaseTest, SkippedAndRepairedSourcesAreNamedNotLogged) {
  // Files of different bytes: identical ones would be merged once.
  for (const char16_t* name : {u"a.pdf", u"b.pdf", u"c.pdf", u"d.pdf"})
    ASSERT_TRUE(platform::WriteNewFile(dir / name, Utf16ToUtf8(name)));
  Fakes().result.pageCount = 4;
  Fakes().result.bookmarkCount = 2;
  Fakes().result.mergedSources = {dir / u"a.pdf", dir / u"c.pdf"};
  Fakes().result.diagnostics = NumberedLines(20);
  // The numbers are positions in the list given to the merge, from 0: 1 and 3 are b.pdf and d.pdf,
  // and the repaired 2 is c.pdf.
  Fakes().result.skippedSources = {{1, SourceSkip::NeedsPassword}, {3, SourceSkip::Damaged}};
  Fakes().result.recoveredSources = {2};
  BatchRun run({dir / u"a.pdf", dir / u"b.pdf", dir / u"c.pdf", dir / u"d.pdf"}, true, u"报告");

  EXPECT_EQ(run.text(), u"合并完成\n已生成：\n" + (dir / u"报告_合并.pdf") +
                            u"\n\n共 4 页 / 2 个书签（并入 2 个文件）\n\n有 2 个文件无法解析，已跳过：\n"
                            u"b.pdf  (需要打开密码)\nd.pdf  (文件已损坏，无法恢复)\n\n已修复 1 个损坏的文件：\nc.pdf\n");
  EXPECT_EQ(run.outcome.skipped, 2);
  // The engine's twenty lines reach the outcome unchanged, although the text above shows none of
  // them.
  EXPECT_EQ(run.outcome.diagnostics, NumberedLines(20));
}

// Signed sources are counted after the lists, whether or not a list is there.
TEST_F(MergePhaseTest, SignaturesThatCannotStayValidAreToldAfterTheLists) {
  for (const char16_t* name : {u"a.pdf", u"b.pdf", u"c.pdf"})
    ASSERT_TRUE(platform::WriteNewFile(dir / name, Utf16ToUtf8(name)));
  Fakes().result.pageCount = 3;
  Fakes().result.bookmarkCount = 3;
  Fakes().result.mergedSources = {dir / u"a.pdf", dir / u"b.pdf", dir / u"c.pdf"};
  // Only the number of signed sources is told, here 2, not their names.
  Fakes().result.signedSources = {0, 2};
  BatchRun plain({dir / u"a.pdf", dir / u"b.pdf", dir / u"c.pdf"}, true, u"报告");
  EXPECT_EQ(plain.text(), u"合并完成\n已生成：\n" + (dir / u"报告_合并.pdf") +
                              u"\n\n共 3 页 / 3 个书签（并入 3 个文件）\n\n"
                              u"2 个文件的数字签名在合并后无法保持有效：已保留签章外观，原文件已作为附件");

  // The other answers are still set from the first run, so the repaired file is the only
  // difference between the two texts.
  Fakes().result.recoveredSources = {1};
  // The first run wrote its document, so this one is given the number (2).
  BatchRun repaired({dir / u"a.pdf", dir / u"b.pdf", dir / u"c.pdf"}, true, u"报告");
  EXPECT_EQ(repaired.text(), u"合并完成\n已生成：\n" + (dir / u"报告_合并(2).pdf") +
                                 u"\n\n共 3 页 / 3 个书签（并入 3 个文件）\n\n已修复 1 个损坏的文件：\nb.pdf\n\n"
                                 u"2 个文件的数字签名在合并后无法保持有效：已保留签章外观，原文件已作为附件");
}

TEST_F(MergePhaseTest, FailureTexts) {
  struct Case {
    const char* what;
    MergeStatus status;
    std::vector<std::u16string> diagnostics;
    std::u16string body;
    BatchResult result;
  };
  const Case cases[] = {
      {"no pages", MergeStatus::NoPages, {u"[PdfMerger] 未找到页面: x\n"}, u"没有可合并的页面（源文件均无法解析）。\n\nin.pdf  (不是PDF文件)\n",
       BatchResult::MergeNoPages},
      {"write failed, no lines", MergeStatus::WriteFailed, {}, u"写出合并结果失败，请检查目标目录是否可写。",
       BatchResult::MergeWriteFailed},
      {"a source changed", MergeStatus::SourceChanged, {}, u"源文件在合并期间被改动或无法再读取，未写出。",
       BatchResult::MergeWriteFailed},
      {"other status", MergeStatus::NothingToDo, {u"d\n"}, u"写出合并结果失败，请检查目标目录是否可写。",
       BatchResult::MergeWriteFailed},
  };
  // One input serves all cases, because a failed merge writes nothing that could get in the way of
  // the next.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", "p"));
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so each case has to clear the skipped sources and lines
    // of the one before.
    Fakes() = FakeEngines();
    Fakes().status = c.status;
    Fakes().result.diagnostics = c.diagnostics;
    // The only input has position 0, which yields the line naming in.pdf; the other statuses show
    // their text without a list.
    if (c.status == MergeStatus::NoPages) Fakes().result.skippedSources = {{0, SourceSkip::NotPdf}};
    BatchRun run({dir / u"in.pdf"}, true);
    EXPECT_EQ(run.text(), u"合并失败\n" + c.body) << c.what;
    EXPECT_EQ(run.outcome.produced, 0) << c.what;
    EXPECT_EQ(run.outcome.result, c.result) << c.what;
    EXPECT_FALSE(platform::PathExists(dir / u"转换结果_合并.pdf")) << c.what;
  }
}

TEST_F(MergePhaseTest, NothingUsableDoesNotCallTheMerge) {
  // Neither file is created: the fake conversion fails them by name, which leaves nothing to
  // merge.
  Fakes().failWith = {{u"a.jpg", u"无法解码图片"}, {u"b.doc", u"未安装 Word"}};
  BatchRun run({dir / u"a.jpg", dir / u"b.doc"}, true);
  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(run.text(), u"合并失败\n没有可合并的页面（源文件均无法解析）。\n\n转换失败 2 个：\n"
                        u"a.jpg  (无法解码图片)\nb.doc  (未安装 Word)\n");
  // The same result as when the merge itself finds no pages, so callers need not tell the two
  // apart.
  EXPECT_EQ(run.outcome.result, BatchResult::MergeNoPages);
}

TEST_F(MergePhaseTest, EveryNameTakenWritesNothing) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", "p"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"转换结果_合并.pdf", "keep"));
  // Together with the plain name this takes all 999 names the batch may try.
  for (int n = 2; n <= 999; ++n)
    ASSERT_TRUE(platform::WriteNewFile(dir / FormatText(u"转换结果_合并(%d).pdf", n), "keep"));
  BatchRun run({dir / u"in.pdf"}, true);
  // A free name is looked for before merging, so a long merge is not done for a result that has no
  // place to go.
  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(run.text(), u"合并失败\n合并文件名及其编号文件名（(2) 至 (999)）均已被占用，未写出合并结果：\n" +
                            (dir / u"转换结果_合并.pdf"));
  EXPECT_EQ(ReadFileBytes(dir / u"转换结果_合并.pdf"), "keep");
  EXPECT_EQ(run.outcome.produced, 0);
  EXPECT_EQ(run.outcome.result, BatchResult::MergeNameTaken);
}

TEST_F(MergePhaseTest, ExactOutputIsNeverReplaced) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", "p"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"out.pdf", "keep"));
  // An exact output path asks for a merge even though the merge flag is false, and it gets no
  // numbered alternative when taken.
  BatchRun taken({dir / u"in.pdf"}, false, u"", dir / u"out.pdf");
  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(taken.text(), u"合并失败\n输出文件已存在，未写出合并结果：\n" + (dir / u"out.pdf"));
  EXPECT_EQ(taken.outcome.result, BatchResult::MergeNameTaken);

  // The name appears while the merge runs: the newcomer stays.
  Fakes() = FakeEngines();
  // The file appears after the first look at the name, so only a final write that refuses to
  // replace can keep it.
  Fakes().plantDuringMerge = dir / u"late.pdf";
  BatchRun raced({dir / u"in.pdf"}, false, u"", dir / u"late.pdf");
  EXPECT_TRUE(Fakes().mergeCalled);
  EXPECT_EQ(raced.text(), u"合并失败\n输出文件已存在，未写出合并结果：\n" + (dir / u"late.pdf"));
  EXPECT_EQ(ReadFileBytes(dir / u"late.pdf"), "planted");

  Fakes() = FakeEngines();
  Fakes().result.mergedSources = {dir / u"in.pdf"};
  // With an exact path the merge name has no effect: the document is new.pdf.
  BatchRun fresh({dir / u"in.pdf"}, false, u"ignored", dir / u"new.pdf");
  EXPECT_EQ(ReadFileBytes(dir / u"new.pdf"), "merged");
  EXPECT_EQ(fresh.outcome.produced, 1);
}

TEST_F(MergePhaseTest, ANameTakenDuringTheMergeGoesToTheNextNumber) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", "p"));
  // The same race under automatic naming. Here the batch may move on to the next number, so the
  // finished merge is not lost.
  Fakes().plantDuringMerge = dir / u"转换结果_合并.pdf";
  Fakes().result.mergedSources = {dir / u"in.pdf"};
  BatchRun run({dir / u"in.pdf"}, true);
  EXPECT_EQ(ReadFileBytes(dir / u"转换结果_合并.pdf"), "planted");
  EXPECT_EQ(ReadFileBytes(dir / u"转换结果_合并(2).pdf"), "merged");
  // The message must give the name really written, not the one first chosen.
  EXPECT_NE(run.text().find(dir / u"转换结果_合并(2).pdf"), std::u16string::npos);
}

}  // namespace
