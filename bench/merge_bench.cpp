// Merges the given PDF files through MergePdfSources, as the batch job does.
// Usage: merge_bench [--workers=N] [--unshared] OUTPUT.pdf INPUT.pdf...   (or @LIST with one path a line)
// N sources are collected at once (default: from the hardware); --unshared
// writes identical objects of the sources once per copy.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench_inputs.h"
#include "pdf/merge/merge_pdf_files.h"

int main(int argc, char** argv) {
  MergeSettings settings;
  for (;;) {
    if (argc > 1 && std::strncmp(argv[1], "--workers=", 10) == 0) {
      settings.workers = static_cast<std::size_t>(std::strtoul(argv[1] + 10, nullptr, 10));
    } else if (argc > 1 && std::strcmp(argv[1], "--unshared") == 0) {
      settings.shareIdenticalObjects = false;
    } else {
      break;
    }
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--workers=N] [--unshared] OUTPUT.pdf INPUT.pdf... | @LIST\n", argv[0]);
    return 2;
  }
  std::vector<MergeSource> inputs;
  for (const std::string& path : BenchInputs(argc, argv, 2)) inputs.emplace_back(Utf8ToUtf16(path));
  MergeResult result;
  const MergeStatus status = MergePdfSources(inputs, {}, Utf8ToUtf16(argv[1]), settings, result);
  std::fprintf(stderr, "status=%d pages=%d bookmarks=%d sources=%zu diagnostics=%zu\n", static_cast<int>(status),
               result.pageCount, result.bookmarkCount, result.mergedSources.size(), result.diagnostics.size());
  return status == MergeStatus::Ok ? 0 : 1;
}
