// The wording of outcomes: the list of diagnostic lines a result box shows,
// the captions and the skipped inputs.
// (Every outcome's caption and body are checked through whole batches in
// batch_worker_test.cpp and merge_phase_test.cpp.)
#include "app/batch_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_fakes.h"

namespace {

// Each row is checked on its own and names itself in the failure message. NumberedLines supplies
// lines that already end in a break, so the expected text for twelve is the plain join of the
// input. From thirteen on a closing line gives the full count, not the number left out: twenty
// lines show twelve and then 20.
TEST(ListFirstLines, Table) {
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty list", {}, u""},
      {"breaks stripped, empty lines dropped", {u"a\r\n", u"\n", u"\r\n\r\n", u"b", u"c\n\n"}, u"a\nb\nc\n"},
      {"exactly twelve: no count line", NumberedLines(12), FirstNumbered(12)},
      {"thirteen", NumberedLines(13), FirstNumbered(12) + u"…（共 13 条）\n"},
      {"twenty", NumberedLines(20), FirstNumbered(12) + u"…（共 20 条）\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFirstLines(c.lines), c.expected) << c.what;

  // Only the first twelve are looked at, even when some of them are empty.
  std::vector<std::u16string> lines(12, u"\n");
  lines.push_back(u"late");
  // The count takes in the blank entries too: twelve empty lines and "late" make 13. Since "late"
  // is the thirteenth entry, its text does not move up into the places the blank ones left.
  EXPECT_EQ(ListFirstLines(lines), u"…（共 13 条）\n");
}

// The caption says what happened, and a batch that left something out never
// says everything went well.
TEST(BatchOutcomeTexts, CaptionsAndSkipsTellTheTruth) {
  // Fills an outcome by hand, so the wording is tested without running a batch. The failed and
  // skipped entries are copies of one sample, which leaves the counts as the thing that varies.
  auto outcome = [](BatchResult result, std::int32_t produced, std::size_t failed, std::size_t skipped, std::int32_t own) {
    BatchOutcome o;
    o.result = result;
    o.produced = produced;
    for (std::size_t i = 0; i < failed; ++i) o.failed.push_back({u"坏.jpg", u"无法解码图片"});
    for (std::size_t i = 0; i < skipped; ++i) o.skippedInputs.push_back({u"missing.jpg", u"文件不存在"});
    o.ownOutputsSkipped = own;
    return o;
  };
  // The short "全部转换成功" sentence is expected only when nothing was left out; one skipped input or
  // one own output switches the body to the counted form. The last two rows share ConvertedPartly
  // and differ in what was produced: 1 gives "部分转换失败", 0 gives "转换失败".
  const struct {
    const char* what;
    BatchOutcome outcome;
    std::u16string caption, body;
    bool failure;
  } cases[] = {
      {"all converted", outcome(BatchResult::Converted, 2, 0, 0, 0), u"转换完成", u"全部转换成功，共 2 个文件。", false},
      {"all converted, one input missing", outcome(BatchResult::Converted, 1, 0, 1, 0), u"转换完成",
       u"成功：1 个\n\n跳过：1 个\nmissing.jpg  (文件不存在)\n", false},
      {"all converted, an own output left out", outcome(BatchResult::Converted, 1, 0, 0, 1), u"转换完成",
       u"成功：1 个\n\n已跳过 1 个由本工具生成的PDF", false},
      {"some failed", outcome(BatchResult::ConvertedPartly, 1, 1, 0, 0), u"部分转换失败",
       u"成功：1 个\n失败：1 个\n\n失败文件：\n坏.jpg  (无法解码图片)\n", true},
      {"every one failed", outcome(BatchResult::ConvertedPartly, 0, 1, 0, 0), u"转换失败",
       u"成功：0 个\n失败：1 个\n\n失败文件：\n坏.jpg  (无法解码图片)\n", true},
  };
  for (const auto& c : cases) {
    const OutcomeTexts texts = BatchOutcomeTexts(c.outcome);
    EXPECT_EQ(texts.caption, c.caption) << c.what;
    EXPECT_EQ(texts.body, c.body) << c.what;
    EXPECT_EQ(IsFailureCaption(texts.caption), c.failure) << c.what;
  }
  // The merge captions do not occur in the table, so they are checked directly.
  EXPECT_TRUE(IsFailureCaption(u"合并失败"));
  EXPECT_FALSE(IsFailureCaption(u"合并完成"));
}


// A reason is worded in two ways: as a full sentence in the body of a failed merge, and as the
// short phrase from WriteFailureText. For Other the sentence gives advice instead of the phrase,
// so one cannot be built from the other by adding a prefix.
TEST(BatchOutcomeTexts, AWriteThatFailedSaysWhy) {
  const struct {
    platform::WriteFailure why;
    std::u16string mergeBody, reason;
  } cases[] = {
      {platform::WriteFailure::NoAccess, u"写出合并结果失败：目标文件夹只读或无权限。", u"目标文件夹只读或无权限"},
      {platform::WriteFailure::DiskFull, u"写出合并结果失败：磁盘空间不足。", u"磁盘空间不足"},
      {platform::WriteFailure::InUse, u"写出合并结果失败：文件被其他程序占用。", u"文件被其他程序占用"},
      {platform::WriteFailure::Other, u"写出合并结果失败，请检查目标目录是否可写。", u"写出失败"},
  };
  for (const auto& c : cases) {
    BatchOutcome merged;
    merged.result = BatchResult::MergeWriteFailed;
    merged.mergeStatus = MergeStatus::WriteFailed;
    // This is the only field that changes from row to row, so a different body can come only from
    // the reason.
    merged.writeFailure = c.why;
    const OutcomeTexts texts = BatchOutcomeTexts(merged);
    EXPECT_EQ(texts.caption, u"合并失败");
    EXPECT_EQ(texts.body, c.mergeBody);
    EXPECT_EQ(WriteFailureText(c.why), c.reason);
  }
}

}  // namespace
