#include "platform/fs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "support/env.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

TEST(FileSystem, ReadWholeFileStatuses) {
  TempDir dir;
  std::string data = "stale";
  EXPECT_EQ(platform::ReadWholeFile(dir / u"missing.pdf", data), platform::ReadStatus::OpenFailed);
  EXPECT_TRUE(data.empty());

  ASSERT_TRUE(platform::WriteWholeFile(dir / u"empty.pdf", ""));
  EXPECT_EQ(platform::ReadWholeFile(dir / u"empty.pdf", data), platform::ReadStatus::BadSize);

  ASSERT_TRUE(platform::CreateFolder(dir / u"folder"));
  EXPECT_NE(platform::ReadWholeFile(dir / u"folder", data), platform::ReadStatus::Ok);

  std::string bytes("%PDF-1.4\0\xff binary", 18);
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"中文 名字.pdf", bytes));
  EXPECT_EQ(platform::ReadWholeFile(dir / u"中文 名字.pdf", data), platform::ReadStatus::Ok);
  EXPECT_EQ(data, bytes);
}

TEST(FileSystem, WriteTruncatesAndWriteNewRefuses) {
  TempDir dir;
  std::u16string path = dir / u"out.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, "a long first version"));
  ASSERT_TRUE(platform::WriteWholeFile(path, "short"));
  EXPECT_EQ(ReadFileBytes(path), "short");

  EXPECT_FALSE(platform::WriteNewFile(path, "other")) << "an existing file is never replaced";
  EXPECT_EQ(ReadFileBytes(path), "short");
  EXPECT_TRUE(platform::WriteNewFile(dir / u"new.pdf", "fresh"));
  EXPECT_EQ(ReadFileBytes(dir / u"new.pdf"), "fresh");
}

TEST(FileSystem, WriteIsExclusive) {
  TempDir dir;
  std::u16string path = dir / u"held.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, "original"));
#ifdef _WIN32
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::WriteWholeFile(path, "intruder"));
  CloseHandle(held);
#else
  int held = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_FALSE(platform::WriteWholeFile(path, "intruder"));
  ::close(held);
#endif
  EXPECT_EQ(ReadFileBytes(path), "original") << "a refused write leaves the file whole";
}

TEST(FileSystem, MoveNeverReplaces) {
  TempDir dir;
  std::u16string from = dir / u"0001.pdf";
  std::u16string to = dir / u"报告 (最终) 'v2'.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(from, "new"));
  ASSERT_TRUE(platform::WriteWholeFile(to, "user's file"));

  EXPECT_EQ(platform::MoveFileNoReplace(from, to), platform::MoveStatus::TargetExists);
  EXPECT_EQ(ReadFileBytes(from), "new");
  EXPECT_EQ(ReadFileBytes(to), "user's file");

  std::u16string free = dir / u"报告 (最终)(2).pdf";
  EXPECT_EQ(platform::MoveFileNoReplace(from, free), platform::MoveStatus::Moved);
  EXPECT_FALSE(platform::PathExists(from));
  EXPECT_EQ(ReadFileBytes(free), "new");

  EXPECT_EQ(platform::MoveFileNoReplace(dir / u"gone.pdf", dir / u"x.pdf"), platform::MoveStatus::Failed);
}

TEST(FileSystem, FoldersAndAttributes) {
  TempDir dir;
  std::u16string sub = dir / u"子 文件夹";
  EXPECT_TRUE(platform::CreateFolder(sub, true));
  EXPECT_FALSE(platform::CreateFolder(sub)) << "an existing name is refused";
  EXPECT_TRUE(platform::IsFolder(sub));
#ifndef _WIN32
  struct stat st;
  ASSERT_EQ(::stat(Utf16ToUtf8(sub).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
  ASSERT_TRUE(platform::WriteWholeFile(PathJoin(sub, u"f.txt"), "x"));
  EXPECT_FALSE(platform::RemoveEmptyFolder(sub)) << "only an empty folder goes";
  EXPECT_TRUE(platform::RemoveFile(PathJoin(sub, u"f.txt")));
  EXPECT_TRUE(platform::RemoveEmptyFolder(sub));
  EXPECT_FALSE(platform::PathExists(sub));

  std::u16string tmp = platform::TempPath();
  ASSERT_FALSE(tmp.empty());
  EXPECT_TRUE(IsPathSeparator(tmp.back()));
  EXPECT_TRUE(platform::IsFolder(tmp));
  EXPECT_NE(platform::ProcessId(), 0u);
  std::uint64_t t0 = platform::TickCount64();
  EXPECT_LE(t0, platform::TickCount64());
}

TEST(FileSystem, ListFolderMatchesExtensionCaseInsensitively) {
  TempDir dir;
  for (const char16_t* name : {u"a.JPG", u"b.jpg", u"照片 c.Jpg", u"d.png", u"ejpg", u".jpg"}) {
    ASSERT_TRUE(platform::WriteWholeFile(dir / name, "x"));
  }
  ASSERT_TRUE(platform::CreateFolder(dir / u"folder.jpg"));

  std::vector<platform::FolderEntry> found = platform::ListFolder(dir.path(), u".jpg");
  std::vector<std::u16string> files, folders;
  for (const auto& e : found) (e.isFolder ? folders : files).push_back(e.name);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::u16string>{u".jpg", u"a.JPG", u"b.jpg", u"照片 c.Jpg"}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"folder.jpg"}));
  EXPECT_TRUE(platform::ListFolder(dir / u"missing", u".jpg").empty());
}

TEST(FileSystem, PathIdentityKeyFollowsThePlatformsNameRule) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool sameOnWindows, sameOnLinux;
  } cases[] = {
      {u"C:\\A\\Photo.JPG", u"c:\\a\\photo.jpg", true, false},
      {u"/x/a.jpg", u"/x/A.jpg", true, false},
      {u"/x/ä.jpg", u"/x/Ä.jpg", false, false},  // only A to Z fold
      {u"/x/a.jpg", u"/x/a.jpg", true, true},
      {u"/x/a.jpg", u"/x/a.jpeg", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.a) + " vs " + Utf16ToUtf8(c.b));
#ifdef _WIN32
    const bool expected = c.sameOnWindows;
#else
    const bool expected = c.sameOnLinux;
#endif
    EXPECT_EQ(platform::PathIdentityKey(c.a) == platform::PathIdentityKey(c.b), expected);
  }
}

TEST(FileSystem, EnvironmentFollowsTheEightByteRule) {
  char buf[8] = {};
  SetTestEnv("TOLVEX_FS_TEST", nullptr);
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", buf, sizeof buf), 0u);
  SetTestEnv("TOLVEX_FS_TEST", "1234567");
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "1234567");
  char fresh[8] = {};
  SetTestEnv("TOLVEX_FS_TEST", "12345678");
  EXPECT_EQ(platform::GetEnvironment("TOLVEX_FS_TEST", fresh, sizeof fresh), 9u) << "size needed, NUL included";
  EXPECT_EQ(fresh[0], '\0') << "buffer untouched when it does not fit";
  SetTestEnv("TOLVEX_FS_TEST", nullptr);
}

}  // namespace
