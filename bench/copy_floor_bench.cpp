// The floor a merge is measured against: reads each input whole into one
// buffer and appends it to the output, the same bytes in and out with no
// parsing. Usage: copy_floor_bench OUTPUT INPUT...   (or @LIST, one path a line)
#include <cstdio>
#include <string>
#include <vector>

#include "bench_inputs.h"

namespace {

bool ReadAll(const std::string& path, std::string& data) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  bool ok = std::fseek(in, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(in) : -1;
  ok = ok && size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
  if (ok) {
    data.resize(static_cast<std::size_t>(size));
    ok = std::fread(data.data(), 1, data.size(), in) == data.size();
  }
  std::fclose(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT INPUT... | @LIST\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> inputs = BenchInputs(argc, argv, 2);
  std::FILE* out = std::fopen(argv[1], "wbx");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::string buffer;
  for (const std::string& path : inputs) {
    if (!ReadAll(path, buffer) || std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
      std::perror(path.c_str());
      std::fclose(out);
      return 1;
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
