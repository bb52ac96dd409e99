// Reading refuses anything but a regular file, without waiting on it; a
// folder tree is removed whole without following links.
#include <gtest/gtest.h>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

#ifndef _WIN32
// A FIFO with no writer: a blocking open for reading would wait for ever,
// which is what a batch over a folder holding one used to do.
TEST(FileSystemSpecialFiles, FifoSocketAndDeviceFailToOpenAtOnce) {
  TempDir dir;
  const std::u16string fifo = dir / u"b.pdf";
  ASSERT_EQ(::mkfifo(Utf16ToUtf8(fifo).c_str(), 0600), 0);

  const std::u16string socketPath = dir / u"s.jpg";
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string native = Utf16ToUtf8(socketPath);
  ASSERT_LT(native.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, native.c_str(), native.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  for (const std::u16string& path : {fifo, socketPath, std::u16string(u"/dev/zero"), std::u16string(u"/dev/null")}) {
    std::string data = "stale";
    EXPECT_EQ(platform::ReadWholeFile(path, data), platform::ReadStatus::OpenFailed) << Utf16ToUtf8(path);
    EXPECT_TRUE(data.empty());
  }
  ::close(s);
}
#endif

TEST(FileSystemSpecialFiles, RemoveFolderTreeTakesEverythingBelowButNoLinkTarget) {
  TempDir dir;
  const std::u16string outside = dir / u"outside";
  ASSERT_TRUE(platform::CreateFolder(outside));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(outside, u"keep.txt"), "user data"));

  const std::u16string tree = dir / u"批处理";
  ASSERT_TRUE(platform::CreateFolder(tree, true));
  ASSERT_TRUE(platform::CreateFolder(PathJoin(tree, u"sub")));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(tree, u"0001.pdf"), "%PDF-"));
  ASSERT_TRUE(platform::WriteNewFile(PathJoin(PathJoin(tree, u"sub"), u"x"), "x"));
#ifndef _WIN32
  ASSERT_EQ(::symlink(Utf16ToUtf8(outside).c_str(), Utf16ToUtf8(PathJoin(tree, u"link")).c_str()), 0);
#endif
  EXPECT_TRUE(platform::RemoveFolderTree(tree));
  EXPECT_FALSE(platform::PathExists(tree));
  EXPECT_TRUE(platform::PathExists(PathJoin(outside, u"keep.txt"))) << "a link is removed, not followed";
  EXPECT_TRUE(platform::RemoveFolderTree(tree)) << "a folder already gone counts as removed";
}

}  // namespace
