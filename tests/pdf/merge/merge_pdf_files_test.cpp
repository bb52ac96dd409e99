#include "pdf/merge/merge_pdf_files.h"

#include <gtest/gtest.h>

#include "support/diagnostic_fixture.h"

// Before the reader's header: on Windows it brings <windows.h>, whose GetObject
// macro the document header then undoes.
#include "support/env.h"

#include "base/path.h"
#include "base/text.h"
#include "merge_test_util.h"
#include "pdf/log/diagnostic_log.h"
#include "platform/fs.h"
#include "support/held_file.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class MergePdfFilesTest : public DiagnosticTest {
 protected:

  std::u16string Put(std::u16string_view name, const std::string& bytes) {
    std::u16string path = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }

  // The check is EXPECT because gtest's ASSERT macros need a function returning void; after a
  // failed read the test goes on with whatever bytes are there.
  std::string Read(const std::u16string& path) {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(path, bytes), platform::ReadStatus::Ok);
    return bytes;
  }

  TempDir dir;
  MergeResult result;
};

TEST_F(MergePdfFilesTest, OnePageSourceGivesTheExampleFile) {
  pdftest::PdfBuilder source = mergetest::WithCatalog();
  source.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>");
  source.AddObject(3, "<< /Type /Page /Parent 2 0 R >>");
  std::u16string in = Put(u"source.pdf", mergetest::BuildWithRoot(source));
  std::u16string out = dir / u"merged.pdf";
  ASSERT_EQ(MergePdfFiles({in}, {u"a"}, out, result), MergeStatus::Ok);
  std::string merged = Read(out);
  // The example, the page carrying the media box it inherited, the mark
  // naming the source.
  EXPECT_EQ(merged, mergetest::OnePageFile({u"source.pdf"}));
  EXPECT_EQ(result.pageCount, 1);
  EXPECT_EQ(result.bookmarkCount, 1);
  EXPECT_EQ(result.mergedSources, std::vector<std::u16string>{in});
  EXPECT_TRUE(result.diagnostics.empty());

  ASSERT_EQ(MergePdfFiles({in}, {u"a"}, out, result), MergeStatus::Ok);
  EXPECT_EQ(Read(out), merged) << "the same merge twice gives the same bytes";
}

TEST_F(MergePdfFilesTest, SkipsUnreadableSourcesAndKeepsGoing) {
  std::u16string first = Put(u"一.pdf", pdftest::SimpleDocument(10));
  std::u16string broken = Put(u"二.pdf", "this is not a PDF at all");
  std::u16string third = Put(u"三.final.pdf", pdftest::SimpleDocument(5));
  std::u16string out = dir / u"合并.pdf";
  ASSERT_EQ(MergePdfFiles({first, broken, third}, {u"First", u"ignored"}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.status, MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, 15);
  EXPECT_EQ(result.bookmarkCount, 2);
  EXPECT_EQ(result.mergedSources, (std::vector<std::u16string>{first, third}));
  ASSERT_EQ(result.diagnostics.size(), 1u);
  EXPECT_EQ(result.diagnostics[0], u"[PdfMerger] 跳过无法解析的文件: " + broken + u" (不是PDF文件)\n");
  EXPECT_EQ(result.skippedSources, (std::vector<SkippedSource>{{1, SourceSkip::NotPdf}}));
  EXPECT_TRUE(result.recoveredSources.empty());
#ifdef _WIN32
  {
    HeldFile held(third);  // another program holds it
    ASSERT_TRUE(held.held());
    MergeResult without;
    ASSERT_EQ(MergePdfFiles({first, third}, {}, dir / u"held.pdf", without), MergeStatus::Ok);
    EXPECT_EQ(without.pageCount, 10);
    EXPECT_EQ(without.skippedSources, (std::vector<SkippedSource>{{1, SourceSkip::InUse}}));
    EXPECT_EQ(FailureText(SourceSkip::InUse), u"文件被其他程序占用");
  }
#endif

  std::string merged = Read(out);
  PdfDocument check;
  ASSERT_TRUE(check.OpenFromBytes(merged));
  PdfObject pages = check.GetObject(2);
  const PdfDictEntry* kids = DictFind(pages, "Kids");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->value.items.size(), 15u);
  // Bookmarks: the first source's title, then the third's file name without extension.
  // N+3, with items N+4 and N+5, then the metadata and the document information,
  // numbered last.
  const PdfDictEntry* info = DictFind(check.Trailer(), "Info");
  ASSERT_TRUE(info);
  const int outlineRoot = info->value.refNum - 4;
  PdfObject second = check.GetObject(outlineRoot + 2);
  EXPECT_EQ(mergetest::Text(DictFind(second, "Title")->value), "<FEFF4E09002E00660069006E0061006C>");
  EXPECT_EQ(mergetest::Text(DictFind(check.GetObject(outlineRoot + 1), "Title")->value), "<FEFF00460069007200730074>");
  // The second bookmark names the eleventh page.
  EXPECT_EQ(mergetest::Text(DictFind(second, "Dest")->value), "[" + mergetest::Text(kids->value.items[10]) + " /Fit]");
}

TEST_F(MergePdfFilesTest, StatusCodes) {
  std::u16string good = Put(u"good.pdf", pdftest::SimpleDocument(1));
  LogDiagnostic(u"[PdfMerger] from before\n");
  EXPECT_EQ(MergePdfFiles({good}, {}, u"", result), MergeStatus::NothingToDo);
  EXPECT_EQ(result.pageCount, 0);
  EXPECT_TRUE(result.diagnostics.empty());
  EXPECT_EQ(DiagnosticLog::Lines().size(), 1u) << "the log of the previous merge stays";
  EXPECT_EQ(MergePdfFiles({}, {}, dir / u"o.pdf", result), MergeStatus::NothingToDo);

  std::u16string missing = dir / u"missing.pdf";
  std::u16string empty = Put(u"empty-tree.pdf", pdftest::SimpleDocument(0));
  EXPECT_EQ(MergePdfFiles({missing, empty}, {}, dir / u"o.pdf", result), MergeStatus::NoPages);
  EXPECT_EQ(result.pageCount, 0);
  EXPECT_TRUE(result.mergedSources.empty());
  EXPECT_FALSE(platform::PathExists(dir / u"o.pdf"));
  ASSERT_GE(result.diagnostics.size(), 3u);
  EXPECT_EQ(result.diagnostics.front(), u"[PdfMerger] 跳过无法解析的文件: " + missing + u" (无法打开文件)\n");
  EXPECT_EQ(result.diagnostics.back(), u"[PdfMerger] 未找到页面: " + empty + u"\n");

  EXPECT_EQ(MergePdfFiles({good}, {}, dir / u"no-such-folder/o.pdf", result), MergeStatus::WriteFailed);
  EXPECT_EQ(result.pageCount, 0);
  EXPECT_EQ(result.bookmarkCount, 0);
  EXPECT_TRUE(result.mergedSources.empty());
}

// A source handed over in memory merges to the same bytes as its file, and
// is named by its path throughout; the path is never read.
TEST_F(MergePdfFilesTest, SourcesInMemoryMergeLikeTheirFiles) {
  std::u16string first = Put(u"一.pdf", pdftest::SimpleDocument(3));
  std::u16string broken = Put(u"坏.pdf", "not a PDF");
  std::u16string third = Put(u"三.pdf", pdftest::SimpleDocument(2));
  // One output name for both: the document is titled after it.
  const std::u16string out = dir / u"merged.pdf";
  ASSERT_EQ(MergePdfFiles({first, broken, third}, {u"甲"}, out, result), MergeStatus::Ok);
  const MergeResult fromFiles = result;
  const std::string filesMerged = Read(out);

  const std::u16string notOnDisk = dir / u"converted/三.pdf";
  std::vector<MergeSource> sources = {
      {first, nullptr},
      {broken, std::make_shared<const std::string>("not a PDF")},
      {notOnDisk, std::make_shared<const std::string>(Read(third))},
  };
  ASSERT_EQ(MergePdfSources(sources, {u"甲"}, out, result), MergeStatus::Ok);
  EXPECT_EQ(Read(out), filesMerged);
  EXPECT_EQ(result.pageCount, fromFiles.pageCount);
  EXPECT_EQ(result.mergedSources, (std::vector<std::u16string>{first, notOnDisk}));
  EXPECT_EQ(result.diagnostics, fromFiles.diagnostics);
}

// The size limit holds at its bound: a file of exactly the limit is written,
// one byte more is refused before anything is created, and a merge whose
// sources already pass it stops reading at that source.
TEST_F(MergePdfFilesTest, TheSizeLimitIsCheckedBeforeAnythingIsWritten) {
  const std::u16string first = Put(u"一.pdf", pdftest::SimpleDocument(3));
  const std::u16string broken = Put(u"坏.pdf", "not a PDF");
  const std::vector<MergeSource> sources = {{first, nullptr}, {broken, nullptr}};
  const std::u16string out = dir / u"limited.pdf";
  ASSERT_EQ(MergePdfSources(sources, {}, out, result), MergeStatus::Ok);
  const std::string full = Read(out);
  const std::uint64_t size = full.size();
  platform::RemoveFile(out);
  struct Case {
    std::uint64_t limit;
    MergeStatus status;
    std::u16string lastLine;
  } cases[] = {
      {size, MergeStatus::Ok, u"[PdfMerger] 跳过无法解析的文件: " + broken + u" (不是PDF文件)\n"},
      {size - 1, MergeStatus::WriteFailed, u"[PdfMerger] 合并结果超过 4 GiB，未写出: " + out + u"\n"},
      {64, MergeStatus::WriteFailed, u"[PdfMerger] 合并结果超过 4 GiB，停止合并: " + first + u"\n"},
  };
  for (const Case& c : cases) {
    MergeSettings settings;
    settings.maxFileBytes = c.limit;
    EXPECT_EQ(MergePdfSources(sources, {}, out, settings, result), c.status) << c.limit;
    ASSERT_FALSE(result.diagnostics.empty());
    EXPECT_EQ(result.diagnostics.back(), c.lastLine) << c.limit;
    EXPECT_EQ(platform::PathExists(out), c.status == MergeStatus::Ok) << c.limit;
    if (c.status == MergeStatus::Ok) {
      EXPECT_EQ(Read(out), full);
    }
    platform::RemoveFile(out);
  }
  EXPECT_EQ(result.diagnostics.size(), 1u) << "the source after the one past the limit is not read";
}

// One page whose content stream is large enough to be written from the
// source's file rather than held.
std::string LargeStreamSource(char fill) {
  pdftest::PdfBuilder source = mergetest::WithCatalog();
  source.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>");
  source.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  source.AddStream(4, "", "BT (large) Tj ET\n%" + std::string(40000, fill));
  return mergetest::BuildWithRoot(source);
}

// A source changed or gone since it was read makes the merge fail, named,
// before the output is touched (an existing output stays as it was, no
// scratch file is left), whether its stream data is still to be written
// from its file or was taken in with its pages.
TEST_F(MergePdfFilesTest, ASourceChangedBeforeTheWriteFailsAndTouchesNothing) {
  for (const std::string& original : {LargeStreamSource('a'), pdftest::SimpleDocument(2)}) {
    const std::u16string second = Put(u"二.pdf", LargeStreamSource('b'));
    const std::u16string out = dir / u"合并.pdf";
    struct Case {
      const char* name;
      void (*change)(const std::u16string& path, const TempDir& folder);
    } cases[] = {
        {"appended", [](const std::u16string& path, const TempDir&) {
           std::string bytes;
           ASSERT_EQ(platform::ReadWholeFile(path, bytes), platform::ReadStatus::Ok);
           ASSERT_TRUE(platform::WriteWholeFile(path, bytes + "\n% more"));
         }},
        {"shortened", [](const std::u16string& path, const TempDir&) {
           std::string bytes;
           ASSERT_EQ(platform::ReadWholeFile(path, bytes), platform::ReadStatus::Ok);
           ASSERT_TRUE(platform::WriteWholeFile(path, bytes.substr(0, 1000)));
         }},
        {"replaced by the same bytes", [](const std::u16string& path, const TempDir& folder) {
           std::string bytes;
           ASSERT_EQ(platform::ReadWholeFile(path, bytes), platform::ReadStatus::Ok);
           ASSERT_TRUE(platform::WriteWholeFile(folder / u"new.pdf", bytes));
           ASSERT_TRUE(platform::RemoveFile(path));
           ASSERT_EQ(platform::MoveFileNoReplace(folder / u"new.pdf", path), platform::MoveStatus::Moved);
         }},
        {"removed", [](const std::u16string& path, const TempDir&) { ASSERT_TRUE(platform::RemoveFile(path)); }},
        {"rewritten in place, same size", [](const std::u16string& path, const TempDir&) {
           std::string bytes;
           ASSERT_EQ(platform::ReadWholeFile(path, bytes), platform::ReadStatus::Ok);
           bytes[bytes.size() / 2] ^= 1;
           ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
         }},
    };
    for (const Case& c : cases) {
      const std::u16string first = Put(u"一.pdf", original);
      ASSERT_TRUE(platform::WriteWholeFile(out, "the user's file"));
      MergeSettings settings;
      settings.sourcesTaken = [&] { c.change(first, dir); };
      EXPECT_EQ(MergePdfSources({{first, nullptr}, {second, nullptr}}, {}, out, settings, result),
                MergeStatus::SourceChanged)
          << c.name;
      ASSERT_FALSE(result.diagnostics.empty()) << c.name;
      EXPECT_EQ(result.diagnostics.back(), u"[PdfMerger] 源文件在合并期间被改动或无法再读取，未写出: " + first + u"\n")
          << c.name;
      EXPECT_EQ(Read(out), "the user's file") << c.name;
      EXPECT_FALSE(platform::PathExists(out + u".part")) << c.name;
    }
    // Untouched, the same sources merge.
    const std::u16string first = Put(u"一.pdf", original);
    EXPECT_EQ(MergePdfSources({{first, nullptr}, {second, nullptr}}, {}, out, result), MergeStatus::Ok);
    EXPECT_GE(result.pageCount, 2);
    ASSERT_TRUE(platform::RemoveFile(out));
  }
}

#ifndef _WIN32
// A source shortened while its pages are read fails the merge even when it
// has its old size and time again by the time the sources are checked: the
// pages read meanwhile came from zeros. (Windows lets nobody write a mapped
// file.)
TEST_F(MergePdfFilesTest, ASourceShortenedWhileItsPagesAreReadFailsTheMerge) {
  const std::string original = pdftest::SimpleDocument(300);
  const std::u16string first = Put(u"一.pdf", original);
  const std::u16string second = Put(u"二.pdf", pdftest::SimpleDocument(2));
  const std::u16string out = dir / u"合并.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(out, "the user's file"));
  const std::string native = Utf16ToUtf8(first);
  struct stat before;
  ASSERT_EQ(::stat(native.c_str(), &before), 0);
  platform::FileStamp opened;
  ASSERT_TRUE(platform::StampOfFile(first, opened));
  MergeSettings settings;
  settings.sourceOpened = [&](const std::u16string& path) {
    if (path == first) {
      ASSERT_EQ(::truncate(native.c_str(), 100), 0);
    }
  };
  settings.sourcesTaken = [&] {
    // The same file, size and time as when it was opened.
    ASSERT_TRUE(platform::WriteWholeFile(first, original));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
    platform::FileStamp now;
    ASSERT_TRUE(platform::StampOfFile(first, now));
    ASSERT_TRUE(now == opened);
  };
  EXPECT_EQ(MergePdfSources({{first, nullptr}, {second, nullptr}}, {}, out, settings, result),
            MergeStatus::SourceChanged);
  ASSERT_FALSE(result.diagnostics.empty());
  EXPECT_EQ(result.diagnostics.back(), u"[PdfMerger] 源文件在合并期间被改动或无法再读取，未写出: " + first + u"\n");
  EXPECT_EQ(Read(out), "the user's file");
  EXPECT_FALSE(platform::PathExists(out + u".part"));
}
#endif

// A source named as the output is merged into itself: its data is read in
// before the output is emptied, giving the bytes of a merge written elsewhere.
TEST_F(MergePdfFilesTest, ASourceCanBeTheOutput) {
  const std::u16string first = Put(u"一.pdf", LargeStreamSource('a'));
  const std::u16string second = Put(u"二.pdf", LargeStreamSource('b'));
  TempDir elsewhere;  // the same name, so the same title
  ASSERT_EQ(MergePdfFiles({first, second, first}, {}, elsewhere / u"一.pdf", result), MergeStatus::Ok);
  ASSERT_EQ(MergePdfFiles({first, second, first}, {}, first, result), MergeStatus::Ok);
  EXPECT_EQ(result.pageCount, 3);
  EXPECT_EQ(Read(first), Read(elsewhere / u"一.pdf"));
}

TEST_F(MergePdfFilesTest, DebugSwitchAndFreshLogPerMerge) {
  std::u16string good = Put(u"good.pdf", pdftest::SimpleDocument(1));
  ASSERT_EQ(MergePdfFiles({good}, {}, dir / u"o.pdf", result), MergeStatus::Ok);
  EXPECT_TRUE(result.diagnostics.empty());
  SetTestEnv("TOLVEX_PDFDBG", "1");
  ASSERT_EQ(MergePdfFiles({good}, {}, dir / u"o.pdf", result), MergeStatus::Ok);
  bool found = false;
  for (const std::u16string& line : result.diagnostics) {
    if (line == u"[dbg] rootRef type=7 refNum=1 rootType=6 xrefHas=1\n") found = true;
  }
  EXPECT_TRUE(found);
}

// A source without a title is bookmarked under its path's stem.
TEST(BookmarkTitle, FromPath) {
  // Both separators count, and only the last path component is searched for its last dot. A
  // leading dot does not start an extension, so ".pdf" stays whole, and a path ending in a
  // separator gives an empty stem.
  const struct {
    std::u16string path, title;
  } cases[] = {
      {u"C:\\out\\report.final.pdf", u"report.final"},
      {u"C:\\out\\0001.pdf", u"0001"},
      {u"C:\\out\\.pdf", u".pdf"},
      {u"C:\\out\\noext", u"noext"},
      {u"C:\\a.b\\notes", u"notes"},
      {u"C:\\out\\", u""},
      {u"/home/u/报告.pdf", u"报告"},
      {u"plain.pdf", u"plain"},
      {u"mixed/dir\\name.x.pdf", u"name.x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathStem(c.path), c.title);
  }
}

}  // namespace
