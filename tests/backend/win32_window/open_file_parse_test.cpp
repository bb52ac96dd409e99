// The result buffer of the multiple-selection open-file dialog, built here
// the way the dialog fills it.
#include "platform/win32/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParseCase {
  const char* what;
  std::wstring buffer;  // with its embedded terminators
  std::size_t fileOffset;
  std::vector<std::u16string> expected;
};

TEST(OpenFileSelection, ParsesSingleAndMultipleSelections) {
  using namespace std::string_literals;
  const ParseCase cases[] = {
      {"one file: the whole path, offset after the backslash", L"C:\\x\\a.jpg\0\0"s, 5, {u"C:\\x\\a.jpg"}},
      {"one file with offset 0", L"C:\\x\\a.jpg\0\0"s, 0, {u"C:\\x\\a.jpg"}},
      {"several in C:\\x", L"C:\\x\0a.jpg\0b.jpg\0\0"s, 5, {u"C:\\x\\a.jpg", u"C:\\x\\b.jpg"}},
      {"several in the root C:\\", L"C:\\\0a.jpg\0b.jpg\0\0"s, 4, {u"C:\\a.jpg", u"C:\\b.jpg"}},
      {"Chinese names keep their text", L"D:\\资料\0报告.docx\0图.png\0\0"s, 6, {u"D:\\资料\\报告.docx", u"D:\\资料\\图.png"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring buffer = c.buffer;
    buffer.resize(64, L'\0');  // the rest of the dialog's zero-filled buffer
    EXPECT_EQ(ParseOpenFileSelection(buffer.data(), buffer.size(), c.fileOffset), c.expected);
  }
}

TEST(OpenFileSelection, NeverReadsPastTheBuffer) {
  // A full buffer with no closing empty name: the last name is cut at the end.
  const std::wstring buffer = std::wstring(L"C:\\x\0a.jpg\0bc", 13);
  EXPECT_EQ(ParseOpenFileSelection(buffer.data(), buffer.size(), 5),
            (std::vector<std::u16string>{u"C:\\x\\a.jpg", u"C:\\x\\bc"}));
  EXPECT_TRUE(ParseOpenFileSelection(buffer.data(), 0, 5).empty());
}

}  // namespace
