#include "base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Boundary, ValidTextConverts) {
  EXPECT_EQ(Utf8ToUtf16("a/文件 b.jpg"), u"a/文件 b.jpg");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"合并PDF \U0001F600"), "合并PDF \xF0\x9F\x98\x80");
}

TEST(Utf8Boundary, AnyByteStringRoundTrips) {
  const std::string cases[] = {
      std::string("\xFF\xFE", 2),            // never valid
      std::string("a\x80z", 3),              // lone continuation byte
      std::string("\xC3", 1),                // truncated sequence
      std::string("\xE6\x96", 2),            // truncated three-byte sequence
      std::string("\xC0\xAF", 2),            // overlong '/'
      std::string("\xED\xA0\x80", 3),        // encoded surrogate
      std::string("\xED\xB2\x80", 3),        // encoded escape surrogate itself
      std::string("\xF4\x90\x80\x80", 4),    // above U+10FFFF
      std::string("\xF0\x9F\x98\x80\x80", 5),  // valid pair followed by a stray byte
      std::string("\0x", 2),
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes) << "byte length " << bytes.size();
  }
  // Every single byte and every pair of bytes.
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      std::string s{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s) << a << "," << b;
    }
  }
}

TEST(Utf8Boundary, InvalidBytesBecomeEscapes) {
  EXPECT_EQ(Utf8ToUtf16(std::string("a\xFF", 2)), std::u16string(u"a\xDCFF"));
}

}  // namespace
