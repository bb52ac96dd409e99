#include "cli/cli_inputs.h"

#include <algorithm>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"

namespace {

// The table the folder button scans with, in its order.
constexpr const char16_t* kConvertibleExtensions[] = {u".jpg", u".jpeg", u".png", u".bmp", u".gif",
                                                      u".tif", u".tiff", u".doc", u".docx", u".rtf",
                                                      u".txt", u".ppt", u".pptx", u".pdf"};

void ScanFolder(const std::u16string& folder, std::vector<std::u16string>& batch) {
  for (const char16_t* extension : kConvertibleExtensions) {
    for (const platform::FolderEntry& entry : platform::ListFolder(folder, extension)) {
      if (!entry.isFolder) batch.push_back(PathJoin(folder, entry.name));
    }
  }
}

// Sorted by folded file name (code units, a prefix first, ties in batch
// order), then appended unless the folded path is already listed.
void AddBatch(std::vector<std::u16string> batch, std::vector<std::u16string>& files) {
  std::stable_sort(batch.begin(), batch.end(), [](const std::u16string& a, const std::u16string& b) {
    return ToLowerAscii(PathFileName(a)) < ToLowerAscii(PathFileName(b));
  });
  for (std::u16string& entry : batch) {
    const std::u16string folded = ToLowerAscii(entry);
    bool listed = std::any_of(files.begin(), files.end(),
                              [&](const std::u16string& f) { return ToLowerAscii(f) == folded; });
    if (!listed) files.push_back(std::move(entry));
  }
}

}  // namespace

CliInputs ExpandInputs(const std::vector<std::u16string>& arguments) {
  CliInputs inputs;
  for (const std::u16string& argument : arguments) {
    platform::FileAttributes attributes;
    if (argument.empty() || !platform::QueryAttributes(argument, &attributes)) {
      inputs.notes.push_back(FormatText(u"跳过不存在的输入：%s", argument));
      ++inputs.skipped;
      continue;
    }
    std::vector<std::u16string> batch;
    if (attributes.isFolder) {
      ScanFolder(argument, batch);
      if (batch.empty()) {
        inputs.notes.push_back(FormatText(u"该文件夹中没有可转换的文件，已跳过：%s", argument));
        ++inputs.skipped;
        continue;
      }
    } else {
      batch.push_back(argument);
    }
    AddBatch(std::move(batch), inputs.files);
  }
  return inputs;
}
