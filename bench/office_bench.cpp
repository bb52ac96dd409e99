// Converts every .docx file of a folder to PDF through ConvertWordToPdf, as a
// batch would (a new application per file), and prints the wall time in
// milliseconds. Usage: office_bench INPUT_DIR OUTPUT_DIR
#include <cstdio>
#include <string>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "convert/office_to_pdf.h"
#include "platform/fs.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: office_bench INPUT_DIR OUTPUT_DIR\n");
    return 2;
  }
  const std::u16string input = Utf8ToUtf16(argv[1]);
  const std::u16string output = Utf8ToUtf16(argv[2]);
  const auto files = platform::ListFolder(input, u".docx");
  int failed = 0;
  const std::uint64_t start = platform::TickCount64();
  for (const platform::FolderEntry& f : files) {
    std::u16string error;
    const std::u16string pdf = PathJoin(output, PathStem(f.name) + u".pdf");
    if (!ConvertWordToPdf(PathJoin(input, f.name), pdf, error)) {
      std::fprintf(stderr, "failed: %s (%s)\n", Utf16ToUtf8(f.name).c_str(), Utf16ToUtf8(error).c_str());
      ++failed;
    }
  }
  const std::uint64_t elapsed = platform::TickCount64() - start;
  std::printf("%llu ms for %zu files, %d failed\n", static_cast<unsigned long long>(elapsed), files.size(), failed);
  return failed == 0 ? 0 : 1;
}
