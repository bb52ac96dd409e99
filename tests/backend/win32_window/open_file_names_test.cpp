#include "gui/win32/open_file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/path.h"

namespace {

using Paths = std::vector<std::u16string>;

TEST(ParseOpenFileNames, SingleAndMultipleSelections) {
  using namespace std::string_literals;
  // One file: the offset points into the path, just after its last separator.
  EXPECT_EQ(ParseOpenFileNames(u"C:\\x\\a.jpg\0\0\0"s, 5), (Paths{u"C:\\x\\a.jpg"}));
  EXPECT_EQ(ParseOpenFileNames(u"a.jpg\0\0"s, 0), (Paths{u"a.jpg"}));
  // Several: folder, names, empty string.
  EXPECT_EQ(ParseOpenFileNames(u"C:\\x\0a.jpg\0b.jpg\0\0\0\0"s, 5),
            (Paths{PathJoin(u"C:\\x", u"a.jpg"), PathJoin(u"C:\\x", u"b.jpg")}));
  // The root folder already ends in its separator.
  EXPECT_EQ(ParseOpenFileNames(u"C:\\\0a.jpg\0b.jpg\0\0"s, 4), (Paths{u"C:\\a.jpg", u"C:\\b.jpg"}));
  EXPECT_TRUE(ParseOpenFileNames(u""s, 0).empty());
}

}  // namespace
