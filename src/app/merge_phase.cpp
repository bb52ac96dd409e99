#include "app/merge_phase.h"

#include <cstdint>

#include "base/format.h"
#include "base/path.h"
#include "platform/fs.h"

namespace {

constexpr std::size_t kShownLines = 12;
// Another process may take a freshly chosen name between our check and the
// move; a few more names are tried before giving up.
constexpr int kPlaceTries = 3;

// Why the merged file was not written although the merge itself worked.
enum class PlaceStatus { Placed, NameTaken, Failed };

std::u16string MergedName(const std::u16string& mergeName) {
  return (mergeName.empty() ? std::u16string(kDefaultMergeName) : mergeName) + kMergedSuffix;
}

// Moves the staged file to the target, never replacing anything there.
PlaceStatus PlaceMergedFile(const std::u16string& staged, const std::u16string& plainTarget, bool exactTarget,
                            std::u16string& target) {
  for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
    target = exactTarget ? plainTarget : PathMakeUnique(plainTarget);
    if (platform::PathExists(target)) return PlaceStatus::NameTaken;
    switch (platform::MoveFileNoReplace(staged, target)) {
      case platform::MoveStatus::Moved: return PlaceStatus::Placed;
      case platform::MoveStatus::Failed: return PlaceStatus::Failed;
      case platform::MoveStatus::TargetExists:
        if (exactTarget) return PlaceStatus::NameTaken;
        break;
    }
  }
  return PlaceStatus::NameTaken;
}

std::u16string NameTakenText(const std::u16string& target, bool exactTarget) {
  if (exactTarget) return FormatText(u"输出文件已存在，未写出合并结果：\n%s", target);
  return FormatText(u"合并文件名及其编号文件名（(2) 至 (999)）均已被占用，未写出合并结果：\n%s", target);
}

}  // namespace

std::u16string ListFirstLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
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

void RunMergePhase(BatchState& state, const std::u16string& mergeName, const std::u16string& outputPath,
                   const ConversionSink& sink, const ConversionSteps& steps) {
  if (sink.status) sink.status(kTextMerging);

  const bool exactTarget = !outputPath.empty();
  std::u16string plainTarget = outputPath;
  if (!exactTarget) {
    std::u16string folder = u".";
    folder.push_back(kPathSeparator);
    if (!state.sources.empty()) folder = PathDirectory(state.sources.front());
    plainTarget = PathJoin(folder, MergedName(mergeName));
  }
  std::u16string target = exactTarget ? plainTarget : PathMakeUnique(plainTarget);

  MergeResult result;
  std::int32_t status = MergeNoPages;
  bool nameTaken = false;
  bool noStaging = false;
  if (!state.pdfPaths.empty()) {
    if (platform::PathExists(target)) {
      nameTaken = true;  // every name is taken: the merge is not even run
    } else if (state.tempDirCreated) {
      // Written in our private folder first, then moved without replacing:
      // nothing that appears under the target meanwhile is overwritten.
      std::u16string staged = PathJoin(state.tempDir, u"merged.pdf");
      state.tempFiles.push_back(staged);
      status = steps.merge(state.pdfPaths, state.titles, staged, result);
      if (status == MergeOk) {
        PlaceStatus placed = PlaceMergedFile(staged, plainTarget, exactTarget, target);
        if (placed == PlaceStatus::NameTaken) nameTaken = true;
        if (placed == PlaceStatus::Failed) status = MergeWriteFailed;
      }
    } else {
      // The merge writer creates its file afresh; written anywhere but in a
      // folder of our own, it could replace a file that appeared after the
      // check above. Without that folder the merge is not run.
      noStaging = true;
    }
  }

  if (noStaging) {
    state.caption = kCaptionMergeFailed;
    state.body = u"无法创建临时文件夹，未写出合并结果。";
  } else if (nameTaken) {
    state.caption = kCaptionMergeFailed;
    state.body = NameTakenText(target, exactTarget);
  } else if (status == MergeOk) {
    const std::int32_t merged = static_cast<std::int32_t>(result.mergedSources.size());
    state.caption = kCaptionMergeDone;
    state.body = FormatText(u"已生成：\n%s\n\n共 %d 页 / %d 个书签（并入 %d 个文件）", target, result.pageCount,
                            result.bookmarkCount, merged);
    state.produced = 1;
    state.skipped = static_cast<std::int32_t>(state.pdfPaths.size()) - merged;
    if (state.skipped >= 1) {
      state.body += FormatText(u"\n\n有 %d 个文件无法解析，已跳过：\n%s", state.skipped, ListFirstLines(result.diagnostics));
    }
  } else {
    state.caption = kCaptionMergeFailed;
    state.body = status == MergeNoPages
                     ? std::u16string(u"没有可合并的页面（源文件均无法解析）。")
                     : FormatText(u"写出合并结果失败（错误码 %d），请检查目标目录是否可写。", status);
    std::u16string lines = ListFirstLines(result.diagnostics);
    if (!lines.empty()) state.body += u"\n\n" + lines;
  }
  if (state.failCount > 0) state.body += FormatText(u"\n\n转换失败 %d 个：\n%s", state.failCount, state.failText);
}
