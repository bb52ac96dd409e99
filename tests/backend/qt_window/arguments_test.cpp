// The window's arguments become absolute paths with their bytes kept, and
// reach the list as a drop of them would.
#include <QDir>

#include <unistd.h>

#include "base/path.h"
#include "base/text.h"
#include "gui/qt/window_arguments.h"
#include "platform/fs.h"
#include "qt_window_fixture.h"
#include "support/temp_dir.h"

namespace {

TEST(WindowArguments, PathsAreMadeAbsoluteAndKeepTheirBytes) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The program name and the empty argument must vanish, and the absolute path must stay as it is.
  // The last name is not valid UTF-8, so it shows whether odd bytes survive the way through
  // UTF-16.
  const char* argv[] = {"tolvex-pdf-tools", "/abs/照片.jpg", "rel/a.docx", "", "\xff\xfe.pdf"};
  EXPECT_EQ(PathsOfArguments(5, argv),
            (std::vector<std::u16string>{u"/abs/照片.jpg", Utf8ToUtf16(std::string(cwd) + "/rel/a.docx"),
                                         Utf8ToUtf16(std::string(cwd) + "/\xff\xfe.pdf")}));
  EXPECT_TRUE(PathsOfArguments(1, argv).empty());
}

TEST_F(QtWindowTest, ArgumentsAreListedAsADropOfThem) {
  TempDir dir;
  ASSERT_TRUE(platform::CreateFolder(dir / u"folder"));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(dir / u"folder", u"b.jpg"), "x"));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(dir / u"folder", u"skip.zip"), "x"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"a.docx", "x"));
  // These strings must outlive argv, which holds only pointers into them.
  const std::string folder = Utf16ToUtf8(dir / u"folder");
  const std::string file = Utf16ToUtf8(dir / u"a.docx");
  const std::string missing = Utf16ToUtf8(dir / u"missing.jpg");
  const char* argv[] = {"tolvex-pdf-tools", folder.c_str(), missing.c_str(), file.c_str()};
  Model().AddDroppedPaths(PathsOfArguments(4, argv));
  // The folder is replaced by its b.jpg, while skip.zip and the missing file are left out. a.docx
  // comes first although the folder was given before it.
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{dir / u"a.docx", PathJoin(dir / u"folder", u"b.jpg")}));
}

}  // namespace
