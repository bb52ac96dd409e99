/*
 * Turns the command line's arguments into one list of files. Each argument is looked up on disk
 * and either yields a batch that joins the list or is recorded as skipped, with a note, a reason
 * and a count that are kept in step.
 */
#include "cli/cli_inputs.h"

#include "app/input_list.h"
#include "app/listed_paths.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "convert/file_types.h"
#include "platform/fs.h"

CliInputs ExpandInputs(const std::vector<std::u16string>& arguments) {
  CliInputs inputs;
  ListedPaths listed;  // one index for all arguments, not one per argument
  for (const std::u16string& argument : arguments) {
    platform::FileAttributes attributes;
    if (argument.empty() || !platform::QueryAttributes(argument, &attributes)) {
      inputs.notes.push_back(FormatText(u"跳过不存在的输入：%s", argument));
      inputs.skippedInputs.push_back({argument, u"文件不存在"});
      ++inputs.skipped;
      continue;
    }
    std::vector<std::u16string> batch;
    if (attributes.isFolder) {
      ScanFolder(argument, batch);
      if (batch.empty()) {
        inputs.notes.push_back(FormatText(u"该文件夹中没有可转换的文件，已跳过：%s", argument));
        inputs.skippedInputs.push_back({argument, u"文件夹中没有可转换的文件"});
        ++inputs.skipped;
        continue;
      }
    } else if (!FindFileType(PathExtensionLower(argument))) {
      // Refused here, not after the batch.
      inputs.notes.push_back(FormatText(u"跳过不支持的文件：%s", argument));
      inputs.skippedInputs.push_back({argument, u"不支持的文件类型"});
      ++inputs.skipped;
      continue;
    } else {
      batch.push_back(argument);
    }
    // The batch holds at least one path here. An argument whose files are all listed already adds
    // nothing, yet is not counted as skipped.
    AppendNewPaths(std::move(batch), inputs.files, listed);
  }
  return inputs;
}
