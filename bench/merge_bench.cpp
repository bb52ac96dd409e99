// Merges the given PDF files through MergePdfFiles, as the batch job does.
// Usage: merge_bench OUTPUT.pdf INPUT.pdf...   (or @LIST with one path a line)
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench_inputs.h"
#include "pdf/merge/merge_pdf_files.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.pdf INPUT.pdf... | @LIST\n", argv[0]);
    return 2;
  }
  std::vector<std::u16string> inputs;
  for (const std::string& path : BenchInputs(argc, argv, 2)) inputs.push_back(Utf8ToUtf16(path));
  MergeResult result;
  std::int32_t status = MergePdfFiles(inputs, {}, Utf8ToUtf16(argv[1]), result);
  std::fprintf(stderr, "status=%d pages=%d bookmarks=%d sources=%zu diagnostics=%zu\n", status, result.pageCount,
               result.bookmarkCount, result.mergedSources.size(), result.diagnostics.size());
  return status == MergeOk ? 0 : 1;
}
