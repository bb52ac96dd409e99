/*
 * Checks the path helpers as string functions, mostly through tables whose label is printed when a
 * row fails. Backslash and slash paths are both plain literals here, and only a separator that a
 * helper adds itself is written through Sep. PathMakeUnique takes its existence check as a
 * callable, so FakeNames can answer from a set instead of a disk and log each question for the
 * tests to examine.
 */
#include "base/path.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/text.h"

namespace {

// The separator the program inserts; the tables below write it as '|'.
std::u16string Sep(std::u16string s) {
  // Separators already in the text stay as written: "/tmp|..\b" changes only at the bar. A path
  // that needs a real '|' cannot go through here.
  for (char16_t& c : s)
    if (c == u'|') c = kPathSeparator;
  return s;
}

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
  // The result includes its dot, except that a name ending in a dot gives nothing at all, not ".".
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
  // Stem and extension do not always add up to the name: a leading dot makes ".hidden" all
  // extension above, yet ".profile" is all stem here.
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
  // Each result ends in a separator, even when the input has no folder, so a file name can be
  // appended directly.
  const Case dirs[] = {
      {"separator kept", u"C:\\x\\y.jpg", u"C:\\x\\"},
      {"slash kept", u"C:/x/y.jpg", u"C:/x/"},
      {"no folder", u"y.jpg", Sep(u".|")},
      {"drive-relative loses its drive", u"C:name", Sep(u".|")},
  };
  for (const Case& c : dirs) EXPECT_EQ(PathDirectory(c.input), c.expected) << c.what;

  EXPECT_EQ(PathJoin(u"C:\\x", u"a.pdf"), Sep(u"C:\\x|a.pdf"));
  EXPECT_EQ(PathJoin(u"C:\\x\\", u"a.pdf"), u"C:\\x\\a.pdf");
  EXPECT_EQ(PathJoin(u"C:\\x/", u"a.pdf"), u"C:\\x/a.pdf");
  EXPECT_EQ(PathJoin(u"", u"a.pdf"), u"a.pdf");
  EXPECT_EQ(PathJoin(u"/tmp", u"..\\b"), Sep(u"/tmp|..\\b")) << "the name is not inspected";
}

TEST(PathHelpers, ToLowerAsciiFoldsOnlyAtoZ) {
  // '@' and '[' sit just outside A to Z in ASCII, so a range check that is off by one shows up
  // here.
  EXPECT_EQ(ToLowerAscii(u"AZaz@[\u00C0\u0130Ω"), u"azaz@[\u00C0\u0130Ω");
}

// A file system that holds exactly `taken`, and remembers what it was asked.
struct FakeNames {
  std::set<std::u16string> taken;
  std::vector<std::u16string> asked;
  PathExistsTest Test() {
    // The callable keeps a pointer to this object, which must therefore outlive it and stay in
    // place. Names match exactly, so "a.PDF" and "a.pdf" are different files here.
    return [this](const std::u16string& path) {
      asked.push_back(path);
      return taken.count(path) != 0;
    };
  }
};

TEST(PathMakeUnique, FindsFirstFreeVariant) {
  // Numbering starts at 2, and a variant is rebuilt from folder, stem and folded extension. So
  // "Report.PDF" leads to "Report(2).pdf", and a bare name gains the current folder only once it
  // needs a variant.
  const struct {
    const char* what;
    std::vector<std::u16string> taken;
    std::u16string path, expected;
  } cases[] = {
      {"a free name is returned", {}, u"D:/out/a.pdf", u"D:/out/a.pdf"},
      {"the first variant", {u"D:/out/a.pdf"}, u"D:/out/a.pdf", u"D:/out/a(2).pdf"},
      {"variants taken in turn", {u"D:/out/a.pdf", u"D:/out/a(2).pdf", u"D:/out/a(3).pdf"},
       u"D:/out/a.pdf", u"D:/out/a(4).pdf"},
      {"a gap is used", {u"D:/out/a.pdf", u"D:/out/a(3).pdf"}, u"D:/out/a.pdf", u"D:/out/a(2).pdf"},
      {"the variant carries the folded extension", {u"C:\\x\\Report.PDF"}, u"C:\\x\\Report.PDF",
       u"C:\\x\\Report(2).pdf"},
      {"last extension only", {u"/tmp/a.tar.gz"}, u"/tmp/a.tar.gz", u"/tmp/a.tar(2).gz"},
      {"no folder: the current one", {u"报告.pdf"}, u"报告.pdf", Sep(u".|报告(2).pdf")},
      {"only the path's own variants count", {u"/tmp/a.pdf", u"/other/a(2).pdf", u"/tmp/b(2).pdf"},
       u"/tmp/a.pdf", u"/tmp/a(2).pdf"},
  };
  for (const auto& c : cases) {
    FakeNames names;
    names.taken.insert(c.taken.begin(), c.taken.end());
    EXPECT_EQ(PathMakeUnique(c.path, names.Test()), c.expected) << c.what;
    // Must stop the test here, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(names.asked.empty()) << c.what;
    EXPECT_EQ(names.asked.front(), c.path) << c.what << ": the path itself first";
    EXPECT_EQ(names.asked.back(), c.expected) << c.what << ": asked no further than the free name";
  }
}

TEST(PathMakeUnique, AllVariantsTakenGivesPlainName) {
  FakeNames names;
  const std::u16string plain = u"/out/报告.pdf";
  names.taken.insert(plain);
  // Fills (2) to (999), which is 998 variants, so with the plain name all 999 candidates are
  // taken.
  for (int n = 2; n <= 999; ++n) names.taken.insert(u"/out/报告(" + AsciiToUtf16(std::to_string(n)) + u").pdf");
  // The name returned here is a taken one, so a caller cannot read the result as proof that the
  // path is free.
  EXPECT_EQ(PathMakeUnique(plain, names.Test()), plain);
  EXPECT_EQ(names.asked.size(), 999u) << "the path and its 998 variants, each once";
}

}  // namespace
