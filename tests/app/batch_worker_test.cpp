// The batch worker with fake engines: per-file loop, placement, texts, the
// temporary folder and its clean-up.
#include "app/conversion_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/batch_fakes.h"
#include "app/conversion_worker.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/env.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The fakes are one object shared by the whole process, so SetUp replaces it before each test;
// otherwise call counts, scripted failures and recorded destinations would carry over. Scripts
// must therefore be set inside the test body, before the BatchRun is constructed, because its
// constructor runs the whole batch.
class BatchWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { Fakes() = FakeEngines(); }
  TempDir dir;
};

TEST_F(BatchWorkerTest, PlacesEachOutputBesideItsInputUnderAFreeName) {
  // This file exists before the batch, so the PDF made from report.docx has to become
  // report(2).pdf. a.jpg and a.png also compete for one name, and the one earlier in the list gets
  // a.pdf.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"report.pdf", "users own"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"Scan.PDF", "input pdf"));
  BatchRun run({dir / u"a.jpg", dir / u"a.png", dir / u"report.docx", dir / u"Scan.PDF"}, false);

  EXPECT_EQ(ReadFileBytes(dir / u"a.pdf"), "from:" + Utf16ToUtf8(dir / u"a.jpg"));
  EXPECT_EQ(ReadFileBytes(dir / u"a(2).pdf"), "from:" + Utf16ToUtf8(dir / u"a.png"));
  EXPECT_EQ(ReadFileBytes(dir / u"report(2).pdf"), "from:" + Utf16ToUtf8(dir / u"report.docx"));
  EXPECT_EQ(ReadFileBytes(dir / u"report.pdf"), "users own");
  EXPECT_EQ(ReadFileBytes(dir / u"Scan.PDF"), "input pdf");
  EXPECT_FALSE(platform::PathExists(dir / u"Scan(2).pdf"));

  const std::vector<std::u16string> progress = {
      u"正在转换 (1/4)：a.jpg", u"正在转换 (2/4)：a.png", u"正在转换 (3/4)：report.docx", u"正在转换 (4/4)：Scan.PDF"};
  EXPECT_EQ(run.statuses, progress);
  // Four inputs give three outputs: Scan.PDF is already a PDF despite its upper-case extension, so
  // it appears in the progress lines but is neither converted nor counted.
  EXPECT_EQ(run.text(), u"转换完成\n全部转换成功，共 3 个文件。\n\n输出目录：\n" + dir.path());
  EXPECT_EQ(run.outcome.result, BatchResult::Converted);
  EXPECT_EQ(run.outcome.produced, 3);
  EXPECT_EQ(run.outcome.failed.size(), 0u);

  // Temporary PDFs are numbered by list position, in a folder of the batch's
  // own that is gone afterwards.
  ASSERT_EQ(Fakes().convertedDestinations.size(), 3u);
  EXPECT_EQ(PathFileName(Fakes().convertedDestinations[2]), u"0003.pdf");
  const std::u16string temp = PathDirectory(Fakes().convertedDestinations[0]);
  // The folder path ends in a separator, which is cut off here so that the folder's own name is
  // the last part of the path.
  EXPECT_NE(PathFileName(temp.substr(0, temp.size() - 1)).find(u"TolvexPdfTools_"), std::u16string::npos);
  EXPECT_FALSE(platform::PathExists(temp));
}

// With nothing placed, the text also has no output folder section, unlike that of a batch that
// produced files.
TEST_F(BatchWorkerTest, OnePdfWithoutMergingProducesNothingAndSaysSo) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"only.pdf", "input"));
  BatchRun run({dir / u"only.pdf"}, false);
  EXPECT_EQ(run.text(), u"转换完成\n全部转换成功，共 0 个文件。");
  EXPECT_EQ(ReadFileBytes(dir / u"only.pdf"), "input");
  EXPECT_TRUE(Fakes().convertedDestinations.empty());
}

TEST_F(BatchWorkerTest, FailedConversionsAreListedAndTheBatchGoesOn) {
  // The keys are bare file names, not paths. Both reasons come from this script, so the test shows
  // that the converter's own words reach the list unchanged.
  Fakes().failWith = {{u"bad.jpg", u"无法解码图片"}, {u"notes.zip", u"不支持的文件类型"}};
  Fakes().leavePartial = true;
  BatchRun run({dir / u"bad.jpg", dir / u"good.png", dir / u"notes.zip"}, false);

  EXPECT_EQ(run.text(), u"部分转换失败\n成功：1 个\n失败：2 个\n\n失败文件：\n"
                        u"bad.jpg  (无法解码图片)\nnotes.zip  (不支持的文件类型)\n");
  EXPECT_EQ(run.outcome.result, BatchResult::ConvertedPartly);
  EXPECT_EQ(run.outcome.failed.size(), 2u);
  EXPECT_EQ(run.outcome.produced, 1);
  EXPECT_TRUE(platform::PathExists(dir / u"good.pdf"));
  // What a failed conversion left stays, and with it the folder.
  const std::u16string temp = PathDirectory(Fakes().convertedDestinations[0]);
  // Only successful conversions are recorded, so entry 0 belongs to good.png and serves to find
  // the folder. bad.jpg is first in the list, hence 0001.pdf; good.png's 0002.pdf is gone from
  // here because it was placed as good.pdf.
  EXPECT_EQ(ReadFileBytes(PathJoin(temp, u"0001.pdf")), "partial");
  EXPECT_FALSE(platform::PathExists(PathJoin(temp, u"0002.pdf")));
  // The batch left this folder in place, so the test has to delete it.
  RemoveTree(temp);
}

// The fake hands the note over in the error text while still returning true. Text together with
// success must therefore count as a note: both files are produced and the caption stays "转换完成".
TEST_F(BatchWorkerTest, InputsConvertedWithoutSomePartsAreNotedBesideTheSuccess) {
  Fakes().noteWith = {{u"invoice.ofd", u"缺少：Res/seal.png"}};
  BatchRun run({dir / u"a.jpg", dir / u"invoice.ofd"}, false);
  EXPECT_EQ(run.outcome.result, BatchResult::Converted);
  EXPECT_EQ(run.outcome.produced, 2);
  EXPECT_EQ(run.text(), u"转换完成\n全部转换成功，共 2 个文件。\n\n输出目录：\n" + dir.path() +
                            u"\n\n部分内容缺失：\ninvoice.ofd  (缺少：Res/seal.png)\n");
}

TEST_F(BatchWorkerTest, AnOutputWithEveryNameTakenIsAPlacementFailure) {
  ASSERT_TRUE(platform::WriteNewFile(dir / u"a.pdf", "keep"));
  // Together with a.pdf this takes 999 names, up to a(999).pdf, after which the search gives up.
  // b.jpg has a free name and must still be placed.
  for (int n = 2; n <= 999; ++n) ASSERT_TRUE(platform::WriteNewFile(dir / FormatText(u"a(%d).pdf", n), "keep"));
  BatchRun run({dir / u"a.jpg", dir / u"b.jpg"}, false);

  EXPECT_EQ(run.text(), u"部分转换失败\n成功：1 个\n失败：1 个\n\n失败文件：\na.jpg  (写出失败)\n");
  EXPECT_EQ(ReadFileBytes(dir / u"a.pdf"), "keep");
  EXPECT_EQ(ReadFileBytes(dir / u"a(999).pdf"), "keep");
  // Here the conversion of a.jpg worked and only its placement failed. Its temporary PDF is not
  // kept, so the folder goes too, unlike after a conversion that left a partial file.
  EXPECT_FALSE(platform::PathExists(PathDirectory(Fakes().convertedDestinations[0])));
}

TEST(BatchTempFolder, NameCarriesProcessIdAndTick) {
  // These are the largest 32-bit and 64-bit unsigned values, so formatting that narrowed them or
  // treated them as signed would show up as different digits.
  std::u16string expected = u"T/TolvexPdfTools_4294967295_18446744073709551615";
  expected.push_back(kPathSeparator);
  EXPECT_EQ(BatchTempFolderName(u"T/", 4294967295u, 18446744073709551615ull), expected);
}

TEST(BatchTempFolder, SkipsEveryNameSomeoneElseHolds) {
  TempDir root;
  // The first names tried are taken in different ways: a folder at tick 100, a file at 101 and,
  // except on Windows, a link at 102. The search must step past each and settle on the first free
  // tick.
  const std::u16string planted = BatchTempFolderName(root.path(), 7, 100);
  ASSERT_TRUE(platform::CreateFolder(planted));
  // A file cannot be created under a name ending in a separator, so the last character is cut. The
  // length of the first name can be used because ticks 100 and 101 have equally many digits.
  ASSERT_TRUE(platform::WriteNewFile(BatchTempFolderName(root.path(), 7, 101).substr(0, planted.size() - 1), "x"));
#ifndef _WIN32
  // A dangling link: following it would create a folder wherever it points.
  std::string link = Utf16ToUtf8(BatchTempFolderName(root.path(), 7, 102));
  // The trailing separator has to go, since the link itself must take the name.
  link.pop_back();
  ASSERT_EQ(::symlink(Utf16ToUtf8(root / u"elsewhere").c_str(), link.c_str()), 0);
  const std::uint64_t freeTick = 103;
#else
  const std::uint64_t freeTick = 102;
#endif
  std::u16string made;
  ASSERT_TRUE(CreateBatchTempFolder(root.path(), 7, 100, made));
  EXPECT_EQ(made, BatchTempFolderName(root.path(), 7, freeTick));
  EXPECT_TRUE(platform::IsFolder(made));
  EXPECT_FALSE(platform::PathExists(root / u"elsewhere"));
}

#ifdef _WIN32
// True when every entry of the folder's DACL that allows anything names the
// current user or the system account (Wine adds the latter itself: it maps
// the DACL to a Unix mode and back).
bool OnlyUserMayEnter(const std::u16string& folder) {
  // The system returns the list as a pointer into the descriptor. Only the descriptor is freed,
  // and not before the loop has finished reading the entries.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  // The user's SID has a variable length and is stored behind the TOKEN_USER structure in the same
  // buffer, so the buffer is larger than the structure and aligned for it.
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD needed = 0;
  // A missing DACL means that access is not restricted at all, so it counts as a failure and not
  // as an empty list.
  bool ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed) && dacl != nullptr;
  CloseHandle(token);
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  for (DWORD i = 0; ok && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) ok = false;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Only entries that allow access are compared with the two accounts; a deny entry can only
    // take rights away.
    if (ok && allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
      // SidStart is the first part of the SID stored inside the entry, so its address is the
      // address of the SID.
      PSID sid = &allowed->SidStart;
      ok = EqualSid(sid, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) || EqualSid(sid, system);
    }
  }
  FreeSid(system);
  LocalFree(sd);
  return ok;
}
#endif

// Only the user may enter the folder: mode 0700 on Linux; on Windows a DACL
// that allows the user alone.
TEST(BatchTempFolder, IsPrivateToTheUser) {
  TempDir root;
  std::u16string made;
  ASSERT_TRUE(CreateBatchTempFolder(root.path(), 7, 500, made));
#ifdef _WIN32
  EXPECT_TRUE(OnlyUserMayEnter(made));
  ASSERT_TRUE(platform::CreateFolder(root / u"plain"));
  EXPECT_FALSE(OnlyUserMayEnter(root / u"plain")) << "the check cannot tell a private folder from a plain one";
#else
  struct stat st;
  ASSERT_EQ(::stat(Utf16ToUtf8(made).c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permissions alone to be compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
}

TEST(BatchTempFolder, UncreatableFolderFailsTheConversionsNotTheBatch) {
  // This test does not use the fixture, so it has to reset the shared fakes itself.
  Fakes() = FakeEngines();
  TempDir dir;
  const std::u16string missing = dir / u"no-such-temp";
  std::u16string withSep = missing;
  withSep.push_back(kPathSeparator);
  // Platforms read the temporary path from different variables, so all three are pointed at a
  // folder that does not exist. The check on TempPath below proves that the redirection took hold;
  // without it the batch could quietly use the real folder.
  SetTestEnv("TMPDIR", Utf16ToUtf8(withSep).c_str());
  SetTestEnv("TMP", Utf16ToUtf8(withSep).c_str());
  SetTestEnv("TEMP", Utf16ToUtf8(withSep).c_str());
  ASSERT_EQ(platform::TempPath(), withSep);
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", "pdf"));
  BatchRun run({dir / u"a.jpg", dir / u"in.pdf"}, false);
  // Merging would mean writing outside a folder of our own: not done.
  BatchRun merging({dir / u"in.pdf"}, true);
  SetTestEnv("TMPDIR", nullptr);
  SetTestEnv("TMP", nullptr);
  SetTestEnv("TEMP", nullptr);

  EXPECT_TRUE(Fakes().convertedDestinations.empty());
  // in.pdf needs no temporary folder and does not fail, but an input PDF is not counted as
  // produced either. With 0 successes the caption is "转换失败" and not "部分转换失败".
  EXPECT_EQ(run.text(), u"转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\na.jpg  (无法创建临时文件夹)\n");
  EXPECT_FALSE(platform::PathExists(missing));
  EXPECT_FALSE(Fakes().mergeCalled);
  EXPECT_EQ(merging.text(), u"合并失败\n无法创建临时文件夹，未写出合并结果。");
  EXPECT_EQ(merging.outcome.result, BatchResult::MergeNoStaging);
  EXPECT_FALSE(platform::PathExists(dir / u"转换结果_合并.pdf"));
}

TEST(ConversionWorkerThread, RunsTheJobOnItsOwnThreadAndReportsOnce) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"only.pdf", "input"));
  // The worker thread fills this list without a lock. That works because the second launch waits
  // for the first thread, and the test reads the list only after join.
  std::vector<std::u16string> heard;
  std::thread::id reportedFrom;
  ConversionSink sink;
  sink.status = [&](std::u16string t) { heard.push_back(std::move(t)); };
  sink.jobDone = [&](std::u16string t) {
    heard.push_back(std::move(t));
    reportedFrom = std::this_thread::get_id();
  };
  std::thread worker;
  for (int batch = 0; batch < 2; ++batch) {  // the second launch joins the first thread
    ASSERT_TRUE(LaunchConversionWorker(BuildConversionJob({dir / u"only.pdf"}, false, u""), sink, worker));
  }
  worker.join();
  // The test's own thread is still running, so its id cannot have been reused for the worker.
  EXPECT_NE(reportedFrom, std::this_thread::get_id());
  const std::vector<std::u16string> expected = {u"正在转换 (1/1)：only.pdf", u"转换完成\n全部转换成功，共 0 个文件。",
                                                u"正在转换 (1/1)：only.pdf", u"转换完成\n全部转换成功，共 0 个文件。"};
  EXPECT_EQ(heard, expected);
}

TEST(ConversionJobStart, ChecksAndCopies) {
  EXPECT_EQ(CheckStartConversion(true, {u"a.jpg"}), StartCheck::Busy);
  // Busy comes before the empty list when both apply.
  EXPECT_EQ(CheckStartConversion(true, {}), StartCheck::Busy);
  EXPECT_EQ(CheckStartConversion(false, {}), StartCheck::EmptyList);
  EXPECT_EQ(CheckStartConversion(false, {u"a.jpg"}), StartCheck::Ready);

  // A copy, each path made absolute (relative ones against the current folder).
  TempDir dir;
  std::vector<std::u16string> files = {u"b.png", dir / u"a.jpg"};
  // The name has 601 characters and must be cut to its first 511, so the final x is lost. Clearing
  // the list on the next line shows that the job does not depend on the caller's vector.
  auto job = BuildConversionJob(files, true, std::u16string(600, u'名') + u"x");
  files.clear();
  EXPECT_EQ(job->files, (std::vector<std::u16string>{platform::AbsolutePath(u"b.png"), dir / u"a.jpg"}));
  // Without this check, an AbsolutePath that returned its argument unchanged would satisfy the
  // comparison above.
  EXPECT_NE(job->files[0], u"b.png");
  EXPECT_TRUE(job->merge);
  EXPECT_EQ(job->mergeName, std::u16string(511, u'名'));
  EXPECT_EQ(BuildConversionJob({}, false, u" 名 ")->mergeName, u" 名 ");  // untrimmed
}

}  // namespace
