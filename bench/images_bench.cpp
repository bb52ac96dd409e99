// Converts every image named on the command line to its own PDF in an output
// folder through the image converter, timing each file, and prints one line:
//   files=<n> median_ms=<m> mean_ms=<a> max_size_growth=<bytes> input_bytes=<i>
//   pdf_bytes=<p> failures=<f>
// (size growth: PDF size minus input size, the largest over the files; the
// byte counts are sums over the files converted).
// Usage: images_bench <output folder> <image>...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "convert/image_to_pdf.h"
#include "platform/fs.h"
#include "platform/imaging.h"

namespace {

long long FileSize(const std::u16string& path) {
  std::string data;
  if (platform::ReadWholeFile(path, data) != platform::ReadStatus::Ok) return -1;
  return static_cast<long long>(data.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: images_bench <output folder> <image>...\n");
    return 2;
  }
  if (!platform::ImagingStartup()) {
    std::fprintf(stderr, "images_bench: the imaging backend did not start\n");
    return 1;
  }
  const std::u16string outDir = Utf8ToUtf16(argv[1]);
  std::vector<double> ms;
  long long maxGrowth = -1000000000;
  long long inputBytes = 0, pdfBytes = 0;
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::u16string source = Utf8ToUtf16(argv[i]);
    const std::u16string destination = PathJoin(outDir, PathStem(source) + u".pdf");
    std::u16string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = ConvertImageToPdf(source, destination, error);
    const auto stop = std::chrono::steady_clock::now();
    if (!ok) {
      ++failures;
      std::fprintf(stderr, "images_bench: %s: %s\n", argv[i], Utf16ToUtf8(error).c_str());
      continue;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    const long long in = FileSize(source), out = FileSize(destination);
    maxGrowth = std::max(maxGrowth, out - in);
    inputBytes += in;
    pdfBytes += out;
  }
  platform::ImagingShutdown();
  if (ms.empty()) return 1;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf(
      "files=%zu median_ms=%.3f mean_ms=%.3f max_size_growth=%lld input_bytes=%lld pdf_bytes=%lld "
      "failures=%d\n",
      n, median, sum / static_cast<double>(n), maxGrowth, inputBytes, pdfBytes, failures);
  return failures ? 1 : 0;
}
