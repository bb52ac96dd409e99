// Where tolvex-pdf finds its imaging module on Linux, and what a run without
// a usable one does: the program copied into folders laid out as an
// installation, as a broken one, and with no module at all. An image converts only where the
// module is found; otherwise it fails as an unreadable image does, and the
// run still ends with its summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/fs.h"
#include "tolvex_pdf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path Native(const std::u16string& path) { return fs::path(Utf16ToUtf8(path)); }

// What is put where the program looks.
enum class Content { kModule, kStaleModule, kNotAModule };

struct Layout {
  const char* name;
  const char* module;  // where it goes, from the folder above bin/; null: nothing anywhere
  Content content;
  bool converts;
};

TEST(ImagingModule, ImagesConvertOnlyWhereTheModuleIsFound) {
  const std::vector<Layout> layouts = {
      {"installed", "lib/tolvex-pdf-tools/libtolvex_imaging_qt.so", Content::kModule, true},
      {"beside the program", "bin/libtolvex_imaging_qt.so", Content::kModule, true},
      {"none", nullptr, Content::kModule, false},
      {"not a module", "bin/libtolvex_imaging_qt.so", Content::kNotAModule, false},
      {"from another build", "lib/tolvex-pdf-tools/libtolvex_imaging_qt.so", Content::kStaleModule, false},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    TempDir dir;
    const fs::path root = Native(dir.path());
    fs::create_directories(root / "bin");
    fs::copy_file(Native(TolvexPdfPath()), root / "bin/tolvex-pdf");
    if (layout.module) {
      fs::create_directories((root / layout.module).parent_path());
      switch (layout.content) {
        case Content::kModule: fs::copy_file(TOLVEX_IMAGING_MODULE, root / layout.module); break;
        case Content::kStaleModule: fs::copy_file(STALE_IMAGING_MODULE, root / layout.module); break;
        case Content::kNotAModule:
          ASSERT_TRUE(platform::WriteNewFile(dir / Utf8ToUtf16(layout.module), "not a shared object"));
          break;
      }
    }
    fs::copy_file(fs::path(TOLVEX_SAMPLES_DIR) / "02-logo.png", root / "logo.png");

    RunOptions options;
    options.env = {{"TMPDIR", Utf16ToUtf8(dir.path())}};
    const RunResult r = RunProgram(dir / u"bin/tolvex-pdf", {dir / u"logo.png"}, options);
    if (layout.converts) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(Utf8ToUtf16(r.out), u"转换完成\n全部转换成功，共 1 个文件。\n\n输出目录：\n" + dir.path() + u"\n");
      EXPECT_EQ(ReadFileBytes(dir / u"logo.pdf").rfind("%PDF-", 0), 0u);
    } else {
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_EQ(Utf8ToUtf16(r.out), u"转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\nlogo.png  (无法解码图片)\n");
      EXPECT_FALSE(platform::PathExists(dir / u"logo.pdf"));
    }
  }
}

}  // namespace
