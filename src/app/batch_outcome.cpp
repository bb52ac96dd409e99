/*
 * Turns the data of a finished batch into the caption and body of its result box.
 * BatchOutcomeTexts lets TextsOfResult word the result itself, which leaves the merge results
 * other than a cancel to MergeBody, and then appends what was left out or incomplete. The list
 * helpers end their lines with a line feed, so the code that joins parts often looks at the last
 * character to decide how many more make one empty line. The outcome is only read.
 */
#include "app/batch_outcome.h"

#include <string_view>

#include "app/duplicate_inputs.h"
#include "app/own_outputs.h"
#include "base/format.h"

namespace {

// Caps the lists that go through ListFirstLines; FailedLines has no cap and names every failure.
constexpr std::size_t kShownLines = 12;

// IsFailureCaption recognises a failed batch by these exact texts, so a failure caption must not
// share its wording with a success or a cancel.
constexpr char16_t kCaptionConvertDone[] = u"转换完成";
constexpr char16_t kCaptionConvertPartial[] = u"部分转换失败";
constexpr char16_t kCaptionConvertFailed[] = u"转换失败";
constexpr char16_t kCaptionMergeDone[] = u"合并完成";
constexpr char16_t kCaptionMergeFailed[] = u"合并失败";
constexpr char16_t kCaptionCancelled[] = u"已取消";

// One line per failure, each ending in a line feed.
std::u16string FailedLines(const std::vector<FailedInput>& failed) {
  std::u16string text;
  for (const FailedInput& f : failed) {
    text += f.name;
    text += u"  (";
    text += f.reason;
    text += u")\n";
  }
  return text;
}

// The first lines of a list of skipped merge sources, as ListFirstLines.
std::u16string SkippedLines(const std::vector<FailedInput>& skipped) {
  // Name and reason are joined into one entry first, so that the cap counts files.
  std::vector<std::u16string> lines;
  for (const FailedInput& s : skipped) lines.push_back(s.name + u"  (" + s.reason + u")");
  return ListFirstLines(lines);
}

// The first three results return their own text; MergeNoPages and MergeWriteFailed leave the
// switch for the shared failure text below it.
std::u16string MergeBody(const BatchOutcome& o) {
  switch (o.result) {
    case BatchResult::MergeNoStaging: return u"无法创建临时文件夹，未写出合并结果。";
    case BatchResult::MergeNameTaken:
      // A name given exactly has no numbered variants, so the text about (2) to (999) would be
      // untrue for it.
      if (o.exactOutput) return FormatText(u"输出文件已存在，未写出合并结果：\n%s", o.outputPath);
      return FormatText(u"合并文件名及其编号文件名（(2) 至 (999)）均已被占用，未写出合并结果：\n%s", o.outputPath);
    case BatchResult::Merged: {
      std::u16string body = FormatText(u"已生成：\n%s\n\n共 %d 页 / %d 个书签（并入 %d 个文件）", o.outputPath,
                                       o.pageCount, o.bookmarkCount, o.mergedSources);
      if (!o.mergeSkipped.empty())
        body += FormatText(u"\n\n有 %d 个文件无法解析，已跳过：\n%s", static_cast<std::int32_t>(o.mergeSkipped.size()),
                           SkippedLines(o.mergeSkipped));
      // A list above already ends its last line.
      if (!o.repaired.empty())
        body += FormatText(u"%s已修复 %d 个损坏的文件：\n%s", o.mergeSkipped.empty() ? u"\n\n" : u"\n",
                           static_cast<std::int32_t>(o.repaired.size()), ListFirstLines(o.repaired));
      // After a list the body already ends in a line feed and one more gives the empty line;
      // straight after the counts it takes two.
      if (o.signaturesDropped > 0)
        body += FormatText(u"%s%d 个文件的数字签名在合并后无法保持有效：已保留签章外观，原文件已作为附件",
                           body.ends_with(u'\n') ? u"\n" : u"\n\n", o.signaturesDropped);
      return body;
    }
    default: break;
  }
  // A known write failure names its cause. Otherwise the merge status supplies the text, with
  // NoPages put in for MergeNoPages whatever mergeStatus holds.
  std::u16string body = o.result == BatchResult::MergeWriteFailed && o.writeFailure != platform::WriteFailure::Other
                            ? FormatText(u"写出合并结果失败：%s。", WriteFailureText(o.writeFailure))
                            : FailureText(o.result == BatchResult::MergeNoPages ? MergeStatus::NoPages : o.mergeStatus);
  if (!o.mergeSkipped.empty()) body += u"\n\n" + SkippedLines(o.mergeSkipped);
  return body;
}

OutcomeTexts TextsOfResult(const BatchOutcome& o) {
  const std::int32_t failCount = static_cast<std::int32_t>(o.failed.size());
  // With inputs left out, "全部转换成功" would claim too much, so Converted then gives only the count.
  const bool anySkipped = !o.skippedInputs.empty() || o.ownOutputsSkipped > 0;
  OutcomeTexts texts;
  switch (o.result) {
    case BatchResult::Converted:
      texts.caption = kCaptionConvertDone;
      texts.body = anySkipped ? FormatText(u"成功：%d 个", o.produced)
                              : FormatText(u"全部转换成功，共 %d 个文件。", o.produced);
      if (!o.outputFolder.empty()) texts.body += u"\n\n输出目录：\n" + o.outputFolder;
      return texts;
    case BatchResult::ConvertedPartly:
      // With 0 placed and 3 failed the caption is 转换失败; with 2 placed and 1 failed it is 部分转换失败.
      texts.caption = o.produced == 0 ? kCaptionConvertFailed : kCaptionConvertPartial;
      texts.body = FormatText(u"成功：%d 个\n失败：%d 个\n\n失败文件：\n%s", o.produced, failCount, FailedLines(o.failed));
      return texts;
    case BatchResult::Cancelled:
      texts.caption = kCaptionCancelled;
      texts.body = FormatText(u"成功：%d 个\n失败：%d 个\n未处理：%d 个", o.produced, failCount, o.remaining);
      if (failCount > 0) texts.body += FormatText(u"\n\n失败文件：\n%s", FailedLines(o.failed));
      if (!o.outputFolder.empty()) texts.body += u"\n\n输出目录：\n" + o.outputFolder;
      return texts;
    case BatchResult::MergeCancelled:
      texts.caption = kCaptionCancelled;
      texts.body = u"已取消，未写出合并结果。";
      if (o.remaining > 0) texts.body += FormatText(u"\n\n未处理：%d 个", o.remaining);
      if (failCount > 0) texts.body += FormatText(u"\n\n转换失败 %d 个：\n%s", failCount, FailedLines(o.failed));
      return texts;
    default: break;
  }
  texts.caption = o.result == BatchResult::Merged ? kCaptionMergeDone : kCaptionMergeFailed;
  texts.body = MergeBody(o);
  // Inputs that failed to convert are listed whether or not the merge succeeded; they leave the
  // caption as it is.
  if (failCount > 0) texts.body += FormatText(u"\n\n转换失败 %d 个：\n%s", failCount, FailedLines(o.failed));
  return texts;
}

}  // namespace

std::u16string ListFirstLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  // The cap counts entries, blank ones included: 13 entries with one blank among the first 12 show
  // 11 lines, then the note with the total of 13.
  for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i) {
    std::u16string_view line = lines[i];
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    text += line;
    text += u'\n';
  }
  if (lines.size() > kShownLines) text += FormatText(u"…（共 %d 条）\n", static_cast<std::int32_t>(lines.size()));
  return text;
}

OutcomeTexts BatchOutcomeTexts(const BatchOutcome& o) {
  // The parts below apply to any result, so they are added here once and not in each case.
  OutcomeTexts texts = TextsOfResult(o);
  // One empty line before each part; a list above already ends its last line.
  auto append = [&texts](const std::u16string& part) {
    texts.body += texts.body.ends_with(u'\n') ? u"\n" : u"\n\n";
    texts.body += part;
  };
  if (!o.incomplete.empty()) append(u"部分内容缺失：\n" + FailedLines(o.incomplete));
  if (!o.skippedInputs.empty())
    append(FormatText(u"跳过：%d 个\n%s", static_cast<std::int32_t>(o.skippedInputs.size()), FailedLines(o.skippedInputs)));
  if (o.ownOutputsSkipped > 0) append(OwnOutputsSkippedText(o.ownOutputsSkipped));
  if (!o.duplicatesSkipped.empty()) append(DuplicatesSkippedText(o.duplicatesSkipped));
  if (!o.possibleDuplicates.empty()) append(PossibleDuplicatesText(o.possibleDuplicates));
  return texts;
}

// The texts carry no full stop: MergeBody adds its own, and FailedLines puts a reason in brackets.
std::u16string_view WriteFailureText(platform::WriteFailure why) {
  switch (why) {
    case platform::WriteFailure::NoAccess: return u"目标文件夹只读或无权限";
    case platform::WriteFailure::DiskFull: return u"磁盘空间不足";
    case platform::WriteFailure::InUse: return kTextFileInUse;
    case platform::WriteFailure::Other: break;
  }
  return u"写出失败";
}

// Expects the caption alone, not the job-done text with its body. A cancelled batch gives false
// even when some inputs failed.
bool IsFailureCaption(std::u16string_view caption) {
  return caption == kCaptionConvertFailed || caption == kCaptionConvertPartial || caption == kCaptionMergeFailed;
}
