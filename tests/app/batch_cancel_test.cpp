// Cancelling a batch with fake engines: after some files, while an office
// conversion runs, before the merge and during it. The placed PDFs stay, the
// batch's folder goes, the result says what was done and what was not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_fakes.h"
#include "base/path.h"
#include "platform/fs.h"
#include "platform/office_abort.h"
#include "support/temp_dir.h"

namespace {

class BatchCancelTest : public ::testing::Test {
 protected:
  void SetUp() override { Fakes() = FakeEngines(); }
  void TearDown() override { platform::ClearOfficeAbort(); }
  // The batch's temporary folder, from the first conversion it asked for.
  static std::u16string BatchFolder(const std::u16string& firstDestination) {
    std::u16string folder = PathDirectory(firstDestination);
    return folder.substr(0, folder.size() - 1);
  }
  TempDir dir;
};

TEST_F(BatchCancelTest, AfterTwoOfFourFilesTheRestIsSkippedAndTheDoneOnesArePlaced) {
  Fakes().cancelAtConversion = 2;  // the request comes while b.jpg converts, which still succeeds
  BatchRun run({dir / u"a.jpg", dir / u"b.jpg", dir / u"c.jpg", dir / u"d.jpg"}, false);

  EXPECT_EQ(ReadFileBytes(dir / u"a.pdf"), "from:" + Utf16ToUtf8(dir / u"a.jpg"));
  EXPECT_EQ(ReadFileBytes(dir / u"b.pdf"), "from:" + Utf16ToUtf8(dir / u"b.jpg"));
  EXPECT_FALSE(platform::PathExists(dir / u"c.pdf"));
  EXPECT_EQ(Fakes().conversionCalls, 2);
  EXPECT_EQ(run.statuses, (std::vector<std::u16string>{u"正在转换 (1/4)：a.jpg", u"正在转换 (2/4)：b.jpg"}));
  EXPECT_EQ(run.progress, (std::vector<BatchProgress>{{1, 4, false}, {2, 4, false}}));

  EXPECT_EQ(run.outcome.result, BatchResult::Cancelled);
  EXPECT_EQ(run.outcome.remaining, 2);
  EXPECT_EQ(run.text(), u"已取消\n成功：2 个\n失败：0 个\n未处理：2 个\n\n输出目录：\n" + dir.path());
  EXPECT_EQ(run.places, (std::vector<OutputPlace>{{dir.path(), u""}}));
  ASSERT_FALSE(Fakes().convertedDestinations.empty());
  EXPECT_FALSE(platform::PathExists(BatchFolder(Fakes().convertedDestinations[0])));
}

TEST_F(BatchCancelTest, AConversionEndedByTheCancelCountsAsNotDoneAndLeavesNothingBehind) {
  Fakes().failWith[u"a.docx"] = u"Word 导出PDF失败";
  Fakes().leavePartial = true;  // a's failure leaves a file in the batch's folder
  Fakes().cancelAtConversion = 3;
  Fakes().cancelEndsConversion = true;
  BatchRun run({dir / u"a.docx", dir / u"b.jpg", dir / u"c.docx", dir / u"d.jpg"}, false);

  EXPECT_EQ(run.outcome.result, BatchResult::Cancelled);
  ASSERT_EQ(run.outcome.failed.size(), 1u);  // a only: c was stopped, not failed
  EXPECT_EQ(run.outcome.remaining, 2);
  EXPECT_EQ(run.text(), u"已取消\n成功：1 个\n失败：1 个\n未处理：2 个\n\n失败文件：\na.docx  (Word 导出PDF失败)\n"
                        u"\n\n输出目录：\n" + dir.path());
  EXPECT_TRUE(platform::PathExists(dir / u"b.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"c.pdf"));
  ASSERT_EQ(Fakes().convertedDestinations.size(), 1u);
  EXPECT_FALSE(platform::PathExists(BatchFolder(Fakes().convertedDestinations[0])));
  // The office backends were told to end the call in progress; the next
  // batch starts clear.
  EXPECT_TRUE(platform::OfficeAbortRequested());
  BatchRun next({dir / u"e.jpg"}, false);
  EXPECT_FALSE(platform::OfficeAbortRequested());
  EXPECT_EQ(next.outcome.result, BatchResult::Converted);
}

TEST_F(BatchCancelTest, CancelledBeforeTheMergeSkipsItAndPlacesNothing) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"c.pdf", "input pdf"));
  Fakes().failWith[u"b.jpg"] = u"图片无法读取";
  Fakes().cancelAtConversion = 3;  // d.jpg, the third conversion (c.pdf is none)
  BatchRun run({dir / u"a.jpg", dir / u"b.jpg", dir / u"c.pdf", dir / u"d.jpg", dir / u"e.jpg"}, true);

  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(run.outcome.result, BatchResult::MergeCancelled);
  EXPECT_EQ(run.text(), u"已取消\n已取消，未写出合并结果。\n\n未处理：1 个\n\n转换失败 1 个：\nb.jpg  (图片无法读取)\n");
  EXPECT_TRUE(run.places.empty());
  EXPECT_FALSE(platform::PathExists(dir / u"转换结果_合并.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"a.pdf"));  // merge mode places no single PDF
  EXPECT_EQ(ReadFileBytes(dir / u"c.pdf"), "input pdf");
  ASSERT_EQ(Fakes().convertedDestinations.size(), 2u);
  EXPECT_FALSE(platform::PathExists(BatchFolder(Fakes().convertedDestinations[0])));

  // A cancel during the last file still skips the merge.
  Fakes() = FakeEngines();
  Fakes().cancelAtConversion = 1;
  BatchRun last({dir / u"c.pdf", dir / u"a.jpg"}, true);
  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(last.text(), u"已取消\n已取消，未写出合并结果。");
}

TEST_F(BatchCancelTest, CancelledDuringTheMergeKeepsTheMergedFileFromBeingPlaced) {
  Fakes().cancelDuringMerge = true;
  Fakes().result.pageCount = 2;
  BatchRun run({dir / u"a.jpg", dir / u"b.jpg"}, true);

  EXPECT_TRUE(Fakes().mergeCalled);
  EXPECT_EQ(run.statuses.back(), u"正在合并PDF...");
  EXPECT_EQ(run.progress.back(), (BatchProgress{2, 2, true}));
  EXPECT_EQ(run.outcome.result, BatchResult::MergeCancelled);
  EXPECT_EQ(run.outcome.remaining, 0);
  EXPECT_EQ(run.text(), u"已取消\n已取消，未写出合并结果。");
  EXPECT_FALSE(platform::PathExists(dir / u"转换结果_合并.pdf"));
  EXPECT_FALSE(platform::PathExists(BatchFolder(Fakes().mergeOutput)));
}

TEST_F(BatchCancelTest, AWholeBatchReportsItsProgressAndWhereItsResultIs) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"b.pdf", "%PDF-1.4"));
  BatchRun run({dir / u"a.jpg", dir / u"b.pdf"}, true, u"报告");
  EXPECT_EQ(run.progress, (std::vector<BatchProgress>{{1, 2, false}, {2, 2, false}, {2, 2, true}}));
  ASSERT_EQ(run.outcome.result, BatchResult::Merged);
  EXPECT_EQ(run.places, (std::vector<OutputPlace>{{dir.path(), dir / u"报告_合并.pdf"}}));

  Fakes() = FakeEngines();
  BatchRun pdfOnly({dir / u"b.pdf"}, false);  // nothing placed: nothing to open
  EXPECT_EQ(pdfOnly.outcome.result, BatchResult::Converted);
  EXPECT_TRUE(pdfOnly.places.empty());
}

}  // namespace
