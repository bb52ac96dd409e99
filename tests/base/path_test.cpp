/*
 * Checks the path helpers in two groups. The first works on strings alone: tables of inputs and
 * results show that both slashes separate on every platform and that the helpers agree on where
 * the file name begins. The second runs PathMakeUnique against a real temporary folder, where each
 * step adds an entry and so changes which name is the next free one.
 */
#include "base/path.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// The separator the program inserts; the tables below write it as '|'.
std::u16string Sep(std::u16string s) {
  // Only bars change, so a backslash or slash written in a table stays as it is and shows that
  // existing separators are kept.
  for (char16_t& c : s)
    if (c == u'|') c = kPathSeparator;
  return s;
}

// One row of the string tables; `what` is printed when the row fails.
struct Case {
  const char* what;
  std::u16string input;
  std::u16string expected;
};

TEST(PathHelpers, FileName) {
  const Case cases[] = {
      {"backslashes", u"C:\\a\\b.jpg", u"b.jpg"},
      {"slashes", u"C:/a/b.jpg", u"b.jpg"},
      {"mixed, last one counts", u"C:\\a/b\\c.png", u"c.png"},
      {"no separator", u"b.jpg", u"b.jpg"},
      {"ends in separator", u"C:\\a\\", u""},
      {"drive colon does not separate", u"C:name.doc", u"C:name.doc"},
      {"empty", u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathFileName(c.input), c.expected) << c.what;
}

TEST(PathHelpers, ExtensionLower) {
  const Case cases[] = {
      {"folded", u"C:\\x\\Photo.JPG", u".jpg"},
      {"dot in folder name only", u"C:\\x.y\\name", u""},
      {"ends in dot", u"name.", u""},
      {"last extension", u"a.TAR.GZ", u".gz"},
      {"hidden file is its extension", u"C:\\x\\.hidden", u".hidden"},
      {"only ASCII folds", u"C:\\x\\a.\u00C4BC", u".\u00C4bc"},
      {"no dot", u"C:\\x\\README", u""},
      {"slash separates too", u"C:/x.y/name", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExtensionLower(c.input), c.expected) << c.what;
}

TEST(PathHelpers, Stem) {
  // Stem and extension do not always add up to the file name. A name such as .profile is all stem
  // here, while ExtensionLower also returns a leading-dot name whole, and the final dot of "name."
  // is in neither.
  const Case cases[] = {
      {"last extension goes", u"C:\\x\\a.b.c", u"a.b"},
      {"leading dot kept", u"C:\\x\\.profile", u".profile"},
      {"trailing dot goes", u"C:\\x\\name.", u"name"},
      {"archive", u"archive.tar.gz", u"archive.tar"},
      {"Chinese name", u"D:/文件/报告 2024.docx", u"报告 2024"},
      {"no extension", u"C:\\x\\name", u"name"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathStem(c.input), c.expected) << c.what;
}

TEST(PathHelpers, DirectoryAndJoin) {
  // The result ends in a separator in every row, so a file name can be appended directly. Without
  // a folder it is the current one, written with the program's own separator.
  const Case dirs[] = {
      {"separator kept", u"C:\\x\\y.jpg", u"C:\\x\\"},
      {"slash kept", u"C:/x/y.jpg", u"C:/x/"},
      {"no folder", u"y.jpg", Sep(u".|")},
      {"drive-relative loses its drive", u"C:name", Sep(u".|")},
  };
  for (const Case& c : dirs) EXPECT_EQ(PathDirectory(c.input), c.expected) << c.what;

  // A separator is inserted only when the folder is not empty and does not already end in either
  // kind of slash.
  EXPECT_EQ(PathJoin(u"C:\\x", u"a.pdf"), Sep(u"C:\\x|a.pdf"));
  EXPECT_EQ(PathJoin(u"C:\\x\\", u"a.pdf"), u"C:\\x\\a.pdf");
  EXPECT_EQ(PathJoin(u"C:\\x/", u"a.pdf"), u"C:\\x/a.pdf");
  EXPECT_EQ(PathJoin(u"", u"a.pdf"), u"a.pdf");
  EXPECT_EQ(PathJoin(u"/tmp", u"..\\b"), Sep(u"/tmp|..\\b")) << "the name is not inspected";
}

TEST(PathHelpers, ToLowerAsciiFoldsOnlyAtoZ) {
  // '@' and '[' are the neighbours of A and Z in ASCII, so they catch a range that is one too
  // wide.
  EXPECT_EQ(ToLowerAscii(u"AZaz@[\u00C0\u0130Ω"), u"azaz@[\u00C0\u0130Ω");
}

TEST(PathMakeUnique, FindsFirstFreeVariant) {
  TempDir dir;
  std::u16string plain = dir / u"a.pdf";
  // The steps below build on each other: every expectation depends on the entries created before
  // it.
  EXPECT_EQ(PathMakeUnique(plain), plain) << "free name is returned";

  ASSERT_TRUE(platform::WriteWholeFile(plain, "x"));
  EXPECT_EQ(PathMakeUnique(plain), dir / u"a(2).pdf");

  ASSERT_TRUE(platform::CreateFolder(dir / u"a(2).pdf")) << "a folder takes the name too";
  EXPECT_EQ(PathMakeUnique(plain), dir / u"a(3).pdf");

  // The stem keeps its capitals while the extension comes back in lower case, so a variant can
  // differ from the original in more than its number.
  std::u16string upper = dir / u"Report.PDF";
  ASSERT_TRUE(platform::WriteWholeFile(upper, "x"));
  EXPECT_EQ(PathMakeUnique(upper), dir / u"Report(2).pdf") << "variant carries the folded extension";
}

TEST(PathMakeUnique, AllVariantsTakenGivesPlainName) {
  TempDir dir;
  std::u16string plain = dir / u"报告.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(plain, "x"));
  // Takes every number that is tried, 2 to 999, besides the plain name itself.
  for (int n = 2; n <= 999; ++n) {
    ASSERT_TRUE(platform::WriteWholeFile(dir / (u"报告(" + AsciiToUtf16(std::to_string(n)) + u").pdf"), ""));
  }
  // The search gives up by returning a name that is in use, so a caller cannot take the result as
  // proof that the path is free.
  EXPECT_EQ(PathMakeUnique(plain), plain);
}

}  // namespace
