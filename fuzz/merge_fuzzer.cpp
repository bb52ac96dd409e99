// Whatever the bytes: merge them as the program does, twice in one merge
// (once from a file, once handed over in memory), into a file. The merge
// either finds no page and writes nothing, or both copies contribute the
// same pages and the merged file loads again and gives back every page
// that went in; laid out on sheets, it loads again with at least one sheet
// and never more sheets than pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/path.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/page_collection.h"
#include "pdf/read/document.h"
#include "platform/fs.h"

namespace {

// A folder of this process's own for the files of every run, removed at
// exit. Its name is never destroyed: the exit handler, registered while the
// name is made, runs after the destructors of statics made later.
const std::u16string& Folder() {
  static const std::u16string& folder = *new std::u16string([] {
    std::u16string path = platform::TempPath() + u"tolvex-merge-fuzz-";
    for (char c : std::to_string(platform::ProcessId())) path.push_back(static_cast<char16_t>(c));
    if (!platform::CreateFolder(path, true)) __builtin_trap();
    std::atexit([] { platform::RemoveFolderTree(Folder()); });
    return path;
  }());
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string input = PathJoin(Folder(), u"input.pdf");
  const std::u16string output = PathJoin(Folder(), u"merged.pdf");
  platform::RemoveFile(input);
  platform::RemoveFile(output);
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  // An empty file cannot be written (nor read); the source in memory stands for both.
  const bool onDisk = size > 0 && platform::WriteNewFile(input, *bytes);
  if (size > 0 && !onDisk) __builtin_trap();
  // Odd sizes also format the debug lines.
  g_pdfDebug = (size & 1) != 0;
  MergeResult result;
  MergePdfSources({{input, onDisk ? nullptr : bytes}, {PathJoin(Folder(), u"memory.pdf"), bytes}}, {u"书签\U0001F600"},
                  output, result);
  if (result.status == MergeStatus::NoPages) {
    if (platform::PathExists(output)) __builtin_trap();
    return 0;
  }
  if (result.status != MergeStatus::Ok) __builtin_trap();
  // The two copies are one file: both contribute, with the same pages.
  if (result.mergedSources.size() != 2 || result.bookmarkCount != 2 || result.pageCount % 2 != 0) __builtin_trap();

  std::string merged;
  if (platform::ReadWholeFile(output, merged) != platform::ReadStatus::Ok) __builtin_trap();
  const SheetOptions sheets{(size & 2) != 0 ? SheetLayout::FourPerSheet : SheetLayout::TwoPerSheet, true};
  std::string laidOut = SheetsFromBytes(merged, sheets);
  PdfDocument again;
  PdfMerger check;
  if (!again.OpenFromBytes(std::move(merged))) __builtin_trap();
  DiagnosticLog::Clear();
  if (!CollectPagesFromCatalog(check, again, nullptr) ||
      check.pageRefs.size() != static_cast<std::size_t>(result.pageCount))
    __builtin_trap();
  PdfDocument onSheets;
  PdfMerger sheetCheck;
  if (laidOut.empty() || !onSheets.OpenFromBytes(std::move(laidOut))) __builtin_trap();
  DiagnosticLog::Clear();
  if (!CollectPagesFromCatalog(sheetCheck, onSheets, nullptr) || sheetCheck.pageRefs.empty() ||
      sheetCheck.pageRefs.size() > static_cast<std::size_t>(result.pageCount))
    __builtin_trap();
  return 0;
}
