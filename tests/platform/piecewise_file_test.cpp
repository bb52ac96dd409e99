/*
 * Drives the piecewise writer against real files and compares the bytes that end up on disk. An
 * output is created, filled by writes or by copies from a scratch or source file, and then
 * committed; destroying the writer without a commit deletes what it made. A failure is remembered,
 * so later writes and the commit fail as well. Inner blocks end a writer's life before the disk is
 * checked, because the removal happens in its destructor.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

TEST(PiecewiseFile, PiecesInOrderReplaceTheFile) {
  TempDir dir;
  const std::u16string path = dir / u"合并.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(path, std::string(100, 'x')));
  platform::PiecewiseFile file;
  ASSERT_TRUE(file.Create(path));
  for (const char* piece : {"one ", "", "two ", "three"}) EXPECT_TRUE(file.Write(piece));
  // More pieces than one system call takes, some empty, one large.
  std::vector<std::string> texts;
  // Indexes divisible by 3 give empty texts, 67 of the 200; the others give their number and a
  // space, so a lost or swapped piece shows in the result.
  for (int i = 0; i < 200; ++i) texts.push_back(i % 3 == 0 ? std::string() : std::to_string(i).append(1, ' '));
  texts[100] = std::string(1 << 20, 'L');
  // The views point into texts, which must not change until the write has returned.
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  EXPECT_TRUE(file.Write(pieces));
  EXPECT_TRUE(file.Commit());
  // The 100 x bytes written first are not expected: creating over an existing file discards its
  // content.
  std::string expected = "one two three";
  for (const std::string& text : texts) expected += text;
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_FALSE(file.Commit()) << "nothing is open any more";
}

TEST(PiecewiseFile, WhatIsNotCommittedIsRemoved) {
  TempDir dir;
  {
    platform::PiecewiseFile file;
    ASSERT_TRUE(file.Create(dir / u"left.pdf"));
    ASSERT_TRUE(file.Write("half a file"));
  }
  EXPECT_FALSE(platform::PathExists(dir / u"left.pdf"));
  platform::PiecewiseFile file;
  // The parent folder does not exist, so nothing is opened, and the calls below must return false
  // on a writer that never had a file.
  EXPECT_FALSE(file.Create(dir / u"no-folder/out.pdf"));
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Commit());
}

// A scratch file: made only where nothing is, copied into the output, and
// gone when it is let go.
TEST(PiecewiseFile, AScratchFileIsNewAndCopiesIntoAnother) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"taken.part", "user's"));
  platform::PiecewiseFile refused;
  EXPECT_FALSE(refused.CreateNew(dir / u"taken.part"));
  EXPECT_EQ(ReadFileBytes(dir / u"taken.part"), "user's") << "an existing file is left alone";

  const std::string large(5u << 20, 'b');
  {
    // Never committed, so the scratch file disappears at the end of this block, while the
    // committed output stays.
    platform::PiecewiseFile scratch;
    ASSERT_TRUE(scratch.CreateNew(dir / u"out.part"));
    ASSERT_TRUE(scratch.Write("body "));
    ASSERT_TRUE(scratch.Write(large));
    platform::PiecewiseFile out;
    ASSERT_TRUE(out.Create(dir / u"out.pdf"));
    ASSERT_TRUE(out.Write("head "));
    EXPECT_TRUE(scratch.CopyInto(out));
    ASSERT_TRUE(out.Write(" tail"));
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_EQ(ReadFileBytes(dir / u"out.pdf"), "head body " + large + " tail");
  EXPECT_FALSE(platform::PathExists(dir / u"out.part"));
}

// Bytes copied from another file: only from the version whose stamp is
// given, only as many as it holds; the file stays open from call to call.
TEST(PiecewiseFile, CopiesFromAFileOnlyAsItWasRead) {
  TempDir dir;
  const std::u16string source = dir / u"源.pdf";
  std::string bytes(3u << 20, 's');
  // A letter at each 4096th byte, running from a to z and round again, makes a copy from a wrong
  // offset visible.
  for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>('a' + (i / 4096) % 26);
  ASSERT_TRUE(platform::WriteWholeFile(source, bytes));
  std::string read;
  platform::FileStamp stamp;
  ASSERT_EQ(platform::ReadWholeFile(source, read, &stamp), platform::ReadStatus::Ok);
  platform::FileStamp now;
  ASSERT_TRUE(platform::StampOfFile(source, now));
  EXPECT_EQ(now, stamp);
  EXPECT_FALSE(platform::StampOfFile(dir.path(), now)) << "a folder has no stamp";
  EXPECT_FALSE(platform::StampOfFile(dir / u"missing", now));

  using Status = platform::PiecewiseFile::CopyStatus;
  {
    platform::PiecewiseFile out;
    ASSERT_TRUE(out.Create(dir / u"out.pdf"));
    ASSERT_TRUE(out.Write("head "));
    // Starts one byte before a marked position, so the copy begins with s and then b. The next
    // call goes back to offset 0 and adds "ass", which shows that offsets need not ascend.
    EXPECT_EQ(out.CopyFromFile(source, stamp, 4095, 2u << 20), Status::Copied);
    EXPECT_EQ(out.CopyFromFile(source, stamp, 0, 3), Status::Copied);
    ASSERT_TRUE(out.Write(" tail"));
    EXPECT_TRUE(out.Commit());
  }
  EXPECT_EQ(ReadFileBytes(dir / u"out.pdf"), "head " + bytes.substr(4095, 2u << 20) + bytes.substr(0, 3) + " tail");

  // The first three cases each change one stamp field and ask for a valid range. The last keeps
  // the true stamp but ends at size - 10 + 11, one byte past the end.
  struct Case {
    const char* name;
    platform::FileStamp stamp;
    std::uint64_t offset, length;
  } cases[] = {
      {"other size", {stamp.volume, stamp.file, stamp.size + 1, stamp.written}, 0, 10},
      {"other write time", {stamp.volume, stamp.file, stamp.size, stamp.written + 1}, 0, 10},
      {"other file", {stamp.volume, stamp.file + 1, stamp.size, stamp.written}, 0, 10},
      {"past the end", stamp, bytes.size() - 10, 11},
  };
  for (const Case& c : cases) {
    {
      platform::PiecewiseFile out;
      ASSERT_TRUE(out.Create(dir / u"failed.pdf"));
      EXPECT_EQ(out.CopyFromFile(source, c.stamp, c.offset, c.length), Status::SourceUnreadable) << c.name;
      EXPECT_FALSE(out.Write("x")) << c.name << ": nothing more is written";
      EXPECT_FALSE(out.Commit()) << c.name;
    }
    EXPECT_FALSE(platform::PathExists(dir / u"failed.pdf")) << c.name;
  }
  // A new writer has no source open from an earlier copy, so it must open the removed path itself
  // and fail.
  platform::PiecewiseFile out;
  ASSERT_TRUE(out.Create(dir / u"gone.pdf"));
  ASSERT_TRUE(platform::RemoveFile(source));
  EXPECT_EQ(out.CopyFromFile(source, stamp, 0, 1), Status::SourceUnreadable);
}

#ifndef _WIN32
// A write that fails reports it at once and at the commit; a device that was
// there before is no file of ours and stays.
TEST(PiecewiseFile, AFailedWriteIsReportedAndADeviceStays) {
  platform::PiecewiseFile file;
  if (!file.Create(u"/dev/full")) GTEST_SKIP() << "/dev/full cannot be opened here";
  // Linux's /dev/full can be opened, but writing to it fails as on a full disk.
  EXPECT_FALSE(file.Write(std::string(8192, 'x')));
  EXPECT_FALSE(file.Write("more"));
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(platform::PathExists(u"/dev/full"));
}
#endif

}  // namespace
