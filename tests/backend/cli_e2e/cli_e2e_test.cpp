// tolvex-pdf end to end: the real binary on real inputs (the samples) in
// temporary folders, with its own temporary folder redirected to one the test
// watches. On Windows the same tests drive tolvex-pdf.exe under Wine, where
// images go through GDI+ and no office suite is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"
#include "tolvex_pdf.h"
#include "support/held_file.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/line_fifo.h"
#endif

namespace {

std::u16string Sample(std::u16string_view name) { return PathJoin(Utf8ToUtf16(TOLVEX_SAMPLES_DIR), name); }

void Put(const std::u16string& path, std::string_view data) { ASSERT_TRUE(platform::WriteNewFile(path, data)); }
void CopySample(std::u16string_view sample, const std::u16string& to) { Put(to, ReadFileBytes(Sample(sample))); }

std::vector<std::u16string> Lines(const std::string& bytes) {
  std::vector<std::u16string> lines;
  std::u16string text = Utf8ToUtf16(bytes);
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find(u'\n', start)) != std::u16string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::u16string> Names(const std::u16string& folder) {
  std::vector<std::u16string> names;
  for (const platform::FolderEntry& e : platform::ListFolder(folder, u"")) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

bool LooksLikePdf(const std::u16string& path) {
  std::string data = ReadFileBytes(path);
  return data.rfind("%PDF-", 0) == 0 && data.find("%%EOF") != std::string::npos;
}

#ifndef _WIN32
// Checked by an independent reader.
int QpdfPages(const std::u16string& pdf) {
  RunResult r = RunProgram(u"/usr/bin/qpdf", {u"--show-npages", pdf}, {});
  return r.exitCode == 0 ? std::stoi(r.out) : -1;
}

std::vector<std::string> QpdfOutlineTitles(const std::u16string& pdf) {
  RunResult r = RunProgram(u"/usr/bin/qpdf", {u"--json", u"--json-key=outlines", pdf}, {});
  std::vector<std::string> titles;
  const std::string key = "\"title\": \"";
  for (std::size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at)) {
    at += key.size();
    titles.push_back(r.out.substr(at, r.out.find('"', at) - at));
  }
  return titles;
}

bool QpdfChecks(const std::u16string& pdf) {
  return RunProgram(u"/usr/bin/qpdf", {u"--check", pdf}, {}).exitCode == 0;
}
#endif

class CliTest : public ::testing::Test {
 protected:
  TempDir dir;      // inputs and outputs
  TempDir tmpRoot;  // the child's temporary path

  RunResult Run(const std::vector<std::u16string>& args, std::function<void(std::uint32_t)> beforeStart = {},
                const std::u16string& workingFolder = u"") {
    RunOptions options;
    options.workingFolder = workingFolder;
    std::string temp = Utf16ToUtf8(tmpRoot.path());
    options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
    options.beforeStart = std::move(beforeStart);
    return RunProgram(TolvexPdfPath(), args, options);
  }
};

TEST_F(CliTest, WithoutMergingEachOutputLandsBesideItsInput) {
  CopySample(u"01-照片.jpg", dir / u"a.jpg");
  CopySample(u"02-logo.png", dir / u"a.png");
  CopySample(u"06-说明.txt", dir / u"report.txt");
  Put(dir / u"report.pdf", "the user's own report");
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  const std::string twoBefore = ReadFileBytes(dir / u"two.pdf");

  RunResult r = Run({dir / u"a.jpg", dir / u"a.png", dir / u"report.txt", dir / u"two.pdf"});

  const std::vector<std::u16string> progress = {u"正在转换 (1/4)：a.jpg", u"正在转换 (2/4)：a.png",
                                                u"正在转换 (3/4)：report.txt", u"正在转换 (4/4)：two.pdf"};
  EXPECT_EQ(Lines(r.err), progress);
  EXPECT_TRUE(LooksLikePdf(dir / u"a.pdf"));
  EXPECT_TRUE(LooksLikePdf(dir / u"a(2).pdf"));
  EXPECT_EQ(ReadFileBytes(dir / u"report.pdf"), "the user's own report");
  EXPECT_EQ(ReadFileBytes(dir / u"two.pdf"), twoBefore);
  EXPECT_FALSE(platform::PathExists(dir / u"two(2).pdf"));
#ifdef _WIN32
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Utf8ToUtf16(r.out),
            u"部分转换失败\n成功：2 个\n失败：1 个\n\n失败文件：\nreport.txt  (未安装 Word)\n");
  EXPECT_FALSE(platform::PathExists(dir / u"report(2).pdf"));
#else
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Utf8ToUtf16(r.out), u"转换完成\n全部转换成功，共 3 个文件。\n\n输出目录：\n" + dir.path() + u"\n");
  EXPECT_TRUE(LooksLikePdf(dir / u"report(2).pdf"));
  EXPECT_TRUE(QpdfChecks(dir / u"a.pdf"));
  EXPECT_EQ(QpdfPages(dir / u"a(2).pdf"), 1);
#endif
  EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "temporary folder left behind";
}

TEST_F(CliTest, FailuresAreListedWithTheirReasons) {
  Put(dir / u"bad.jpg", "this is no image");
  Put(dir / u"notes.zip", "PK");
  CopySample(u"03-badge.gif", dir / u"good.gif");
  CopySample(u"04-gradient.bmp", dir / u"grad.bmp");
  CopySample(u"05-scan.tif", dir / u"scan.tif");
  std::vector<std::u16string> args = {dir / u"bad.jpg", dir / u"good.gif", dir / u"notes.zip", dir / u"grad.bmp",
                                      dir / u"scan.tif"};
#ifdef _WIN32
  Put(dir / u"slides.pptx", "not opened: there is no PowerPoint");
  args.push_back(dir / u"slides.pptx");
#endif
  RunResult r = Run(args);
  EXPECT_EQ(r.exitCode, 1);
  std::u16string expected = u"部分转换失败\n成功：3 个\n失败：";
#ifdef _WIN32
  expected += u"2 个\n\n失败文件：\nbad.jpg  (无法解码图片)\nslides.pptx  (未安装 PowerPoint)\n";
#else
  expected += u"1 个\n\n失败文件：\nbad.jpg  (无法解码图片)\n";
#endif
  // Refused when the arguments are read, not converted and failed.
  expected += u"\n跳过：1 个\n" + dir / u"notes.zip" + u"  (不支持的文件类型)\n";
  EXPECT_EQ(Lines(r.err).front(), u"跳过不支持的文件：" + dir / u"notes.zip");
  EXPECT_EQ(Utf8ToUtf16(r.out), expected);
  for (const char16_t* out : {u"good.pdf", u"grad.pdf", u"scan.pdf"}) EXPECT_TRUE(LooksLikePdf(dir / out)) << Utf16ToUtf8(out);

  // Nothing produced at all.
  RunResult none = Run({dir / u"bad.jpg"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(Utf8ToUtf16(none.out), u"转换失败\n成功：0 个\n失败：1 个\n\n失败文件：\nbad.jpg  (无法解码图片)\n");
}

TEST_F(CliTest, MergingAFolderGivesOneBookmarkPerUsableInput) {
  CopySample(u"01-照片.jpg", dir / u"封面.jpg");
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  CopySample(u"08-damaged.pdf", dir / u"damaged.pdf");
  CopySample(u"02-logo.png", dir / u"logo.png");
  Put(dir / u"broken.pdf", "%PDF-1.4\nnothing else\n");
  Put(dir / u"ignored.zip", "not scanned: no convertible extension");

  // One argument: the folder's files sorted by name.
  RunResult r = Run({u"--merge", dir.path()});
  const std::u16string merged = dir / u"转换结果_合并.pdf";
  std::vector<std::u16string> progress = {u"正在转换 (1/5)：broken.pdf", u"正在转换 (2/5)：damaged.pdf",
                                          u"正在转换 (3/5)：logo.png", u"正在转换 (4/5)：two.pdf",
                                          u"正在转换 (5/5)：封面.jpg", u"正在合并PDF..."};
  EXPECT_EQ(Lines(r.err), progress);
  EXPECT_EQ(r.exitCode, 1) << "a skipped source is a partial success";
  const std::u16string out = Utf8ToUtf16(r.out);
  const std::u16string head = u"合并完成\n已生成：\n" + merged +
                              u"\n\n共 6 页 / 4 个书签（并入 4 个文件）\n\n有 1 个文件无法解析，已跳过：\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  // Named with a plain reason; the engine's own lines stay out of the result.
  EXPECT_NE(out.find(u"已跳过：\nbroken.pdf  (文件已损坏，无法恢复)\n\n已修复 1 个损坏的文件：\ndamaged.pdf\n"),
            std::u16string::npos)
      << Utf16ToUtf8(out);
  EXPECT_EQ(out.find(u"[PdfMerger]"), std::u16string::npos) << Utf16ToUtf8(out);
  EXPECT_TRUE(LooksLikePdf(merged));
#ifndef _WIN32
  EXPECT_TRUE(QpdfChecks(merged));
  EXPECT_EQ(QpdfPages(merged), 6);
  EXPECT_EQ(QpdfOutlineTitles(merged), (std::vector<std::string>{"damaged", "logo", "two", "封面"}));
#endif
  EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "temporary folder left behind";

  // The same again: the name is taken, so the next number.
  RunResult again = Run({u"-m", dir / u"two.pdf"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(Utf8ToUtf16(again.out),
            u"合并完成\n已生成：\n" + (dir / u"转换结果_合并(2).pdf") + u"\n\n共 2 页 / 1 个书签（并入 1 个文件）\n");
  RunResult named = Run({u"-m", u"-n", u"季度 报告", dir / u"two.pdf"});
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_TRUE(LooksLikePdf(dir / u"季度 报告_合并.pdf"));
}

// Several images at once bring the imaging toolkit's own threads up (large
// conversions); none of them may still run while the process exits, or the
// exit tears the toolkit down under them.
TEST_F(CliTest, ABatchOfManyImagesEndsCleanly) {
  const std::vector<std::u16string> samples = {u"01-照片.jpg", u"02-logo.png", u"03-badge.gif", u"04-gradient.bmp",
                                               u"05-scan.tif"};
  for (const std::u16string& name : samples) CopySample(name, dir / name);
  RunResult r = Run({u"-o", dir / u"all.pdf", dir.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Utf8ToUtf16(r.out).substr(0, 4), u"合并完成");
  EXPECT_TRUE(LooksLikePdf(dir / u"all.pdf"));
}

TEST_F(CliTest, TwentySkippedSourcesShowTwelveAndTheirCountTheLogAllOfThem) {
  // The batch makes every input absolute, so the lines carry the folder: a
  // short folder of this test's own keeps the twelve lines inside the 1023
  // characters of the formatted notice, whatever the length of the test's
  // temporary path. The names go in relative, from that folder.
  const std::u16string folder = platform::TempPath() + FormatText(u"tv%d", static_cast<std::int32_t>(platform::ProcessId() % 100000));
  ASSERT_TRUE(platform::CreateFolder(folder));
  std::vector<std::u16string> args = {u"--merge"};
  for (int i = 1; i <= 20; ++i) {
    std::u16string name = FormatText(u"b%02d.pdf", i);
    Put(PathJoin(folder, name), "not a pdf " + std::to_string(i));  // identical files would be merged once
    args.push_back(name);
  }
  CopySample(u"07-two-pages.pdf", PathJoin(folder, u"z.pdf"));
  args.push_back(u"z.pdf");
  RunResult r = Run(args, {}, folder);
  args.insert(args.begin(), u"-v");
  RunResult verbose = Run(args, {}, folder);
  RemoveTree(folder);
  EXPECT_EQ(r.exitCode, 1);
  // With -v the engine's lines go to standard error, every one of them.
  const std::u16string log = Utf8ToUtf16(verbose.err);
  for (const char16_t* name : {u"b01.pdf (", u"b13.pdf (", u"b20.pdf ("})
    EXPECT_NE(log.find(u"[PdfMerger] 跳过无法解析的文件: " + PathJoin(folder, name)), std::u16string::npos)
        << Utf16ToUtf8(name);
  EXPECT_EQ(Utf8ToUtf16(r.err).find(u"[PdfMerger]"), std::u16string::npos);
  std::vector<std::u16string> lines = Lines(r.out);
  int shown = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::u16string& l) {
    return l.size() > 10 && l.rfind(u"b", 0) == 0 && l.ends_with(u".pdf  (不是PDF文件)");
  }));
  EXPECT_EQ(shown, 12);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), u"…（共 20 条）");
  EXPECT_NE(Utf8ToUtf16(r.out).find(u"\nb12.pdf  (不是PDF文件)\n"), std::u16string::npos);
  EXPECT_EQ(Utf8ToUtf16(r.out).find(u"b13.pdf"), std::u16string::npos);
  EXPECT_NE(Utf8ToUtf16(r.out).find(u"共 2 页 / 1 个书签（并入 1 个文件）\n\n有 20 个文件无法解析"), std::u16string::npos);
}

TEST_F(CliTest, OutputOptionWritesExactlyThereAndNeverOverAFile) {
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  CopySample(u"03-badge.gif", dir / u"badge.gif");
  const std::u16string target = dir / u"合并 结果.pdf";
  RunResult r = Run({u"-o", target, dir / u"badge.gif", dir / u"two.pdf"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Utf8ToUtf16(r.out), u"合并完成\n已生成：\n" + target + u"\n\n共 3 页 / 2 个书签（并入 2 个文件）\n");
#ifndef _WIN32
  EXPECT_EQ(QpdfPages(target), 3);
#endif
  const std::string first = ReadFileBytes(target);
  RunResult refused = Run({u"--output=" + target, dir / u"two.pdf"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(Utf8ToUtf16(refused.err).find(u"输出文件已存在"), std::u16string::npos);
  EXPECT_TRUE(refused.out.empty());
  EXPECT_EQ(ReadFileBytes(target), first);

  // A folder that does not exist: the merge works, the file cannot be placed.
  RunResult nowhere = Run({u"-o", dir / u"no-such-folder/x.pdf", dir / u"two.pdf"});
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_EQ(Utf8ToUtf16(nowhere.out), u"合并失败\n写出合并结果失败，请检查目标目录是否可写。\n");
  EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "the staged merge stayed behind";
#ifndef _WIN32
  // A folder nobody may write in (the superuser neither) is named as such.
  RunResult refusedFolder = Run({u"-o", u"/sys/tolvex-merged.pdf", dir / u"two.pdf"});
  EXPECT_EQ(refusedFolder.exitCode, 2);
  EXPECT_EQ(Utf8ToUtf16(refusedFolder.out), u"合并失败\n写出合并结果失败：目标文件夹只读或无权限。\n");
  EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "the staged merge stayed behind";
#endif
}

TEST_F(CliTest, UsageErrorsHelpAndVersion) {
  Put(dir / u"a.pdf", "x");
  const std::vector<std::vector<std::u16string>> bad = {
      {},
      {u"--bogus", dir / u"a.pdf"},
      {u"-m"},
      {u"-o"},
      {u"-n", u"名", dir / u"a.pdf"},
      {u"-n", u"名", u"-o", dir / u"o.pdf", dir / u"a.pdf"},
      {u"--office-timeout", u"0", dir / u"a.pdf"},
      {u"--office-timeout=90s", dir / u"a.pdf"},
      {u"--office-timeout", u"86401", dir / u"a.pdf"},
      {u"--office-timeout"},
  };
  for (const auto& args : bad) {
    RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 64) << Utf16ToUtf8(args.empty() ? u"(none)" : args[0]);
    EXPECT_NE(Utf8ToUtf16(r.err).find(u"用法：tolvex-pdf"), std::u16string::npos);
    EXPECT_TRUE(r.out.empty());
  }
  RunResult help = Run({u"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(Utf8ToUtf16(help.out).rfind(u"用法：tolvex-pdf [-m|--merge]", 0), 0u);
  EXPECT_NE(Utf8ToUtf16(help.out).find(u"退出状态"), std::u16string::npos);
  EXPECT_NE(Utf8ToUtf16(help.out).find(u"\n把图片（jpg/jpeg/png/bmp/gif/tif/tiff/webp/heic/heif/avif）、Word 文件（doc/docx/rtf/txt/wps）、"
                                       u"Excel 文件（xls/xlsx/xlsm/csv/et）、PPT 文件（ppt/pptx/dps）和 OFD 文件（ofd）转换为 PDF，\n也可以"),
            std::u16string::npos);
  RunResult version = Run({u"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("tolvex-pdf ", 0), 0u);

  // "--" ends the options: an input may begin with a dash.
  CopySample(u"03-badge.gif", dir / u"-dash.gif");
  RunResult dash = Run({u"--", dir / u"-dash.gif"});
  EXPECT_EQ(dash.exitCode, 0) << dash.err;
  EXPECT_TRUE(LooksLikePdf(dir / u"-dash.pdf"));
}

// The page options reach every image of the batch, merged or not; a PDF input
// keeps its own pages. A value the option does not know is a usage error.
TEST_F(CliTest, ImageOptionsApplyToEveryImageAndNeverToPdfs) {
  CopySample(u"01-照片.jpg", dir / u"photo.jpg");
  CopySample(u"02-logo.png", dir / u"logo.png");
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  RunResult single = Run({u"--page-size", u"a4", u"--orientation=portrait", u"--fit", u"cover", u"--margin", u"10",
                          u"--size=original", dir / u"photo.jpg"});
  EXPECT_EQ(single.exitCode, 0) << single.err;
  const std::string pdf = ReadFileBytes(dir / u"photo.pdf");
  EXPECT_NE(pdf.find("/MediaBox [0 0 595.2756 841.8898]"), std::string::npos);
  EXPECT_NE(pdf.find("28.3465 28.3465 538.5827 785.1969 re W n\n"), std::string::npos) << "clipped at 10 mm";

  RunResult merged = Run({u"-m", u"--page-size=letter", u"--margin=5", dir / u"photo.jpg", dir / u"two.pdf",
                          dir / u"logo.png"});
  EXPECT_EQ(merged.exitCode, 0) << merged.err;
#ifndef _WIN32
  RunResult info = RunProgram(u"/usr/bin/pdfinfo", {u"-f", u"1", u"-l", u"4", dir / u"转换结果_合并.pdf"}, {});
  std::vector<std::u16string> sizes;
  for (const std::u16string& line : Lines(info.out))
    if (line.find(u" size: ") != std::u16string::npos && line.starts_with(u"Page ")) sizes.push_back(line);
  EXPECT_EQ(sizes, (std::vector<std::u16string>{u"Page    1 size:  792 x 612 pts (letter)",
                                                u"Page    2 size:  420 x 297 pts", u"Page    3 size:  420 x 297 pts",
                                                u"Page    4 size:  612 x 792 pts (letter)"}))
      << info.out;
#endif

  const std::vector<std::vector<std::u16string>> bad = {
      {u"--page-size", u"A4"}, {u"--page-size=a5"}, {u"--orientation", u"up"}, {u"--fit=fill"},
      {u"--margin", u"15"},    {u"--margin=-5"},    {u"--margin", u"05x"},     {u"--size", u"tiny"},
      {u"--size=small"},
  };
  for (std::vector<std::u16string> args : bad) {
    args.push_back(dir / u"logo.png");
    args.push_back(u"--size");  // its value missing
    RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 64) << Utf16ToUtf8(args[0]);
    EXPECT_NE(Utf8ToUtf16(r.err).find(u"用法：tolvex-pdf"), std::u16string::npos);
  }
  EXPECT_FALSE(platform::PathExists(dir / u"logo.pdf")) << "nothing converted after a usage error";
}

// Two files holding the same images: merged, they are written once; with
// --no-shared-objects each file's copies are.
TEST_F(CliTest, IdenticalObjectsAreWrittenOnceUnlessAskedNotTo) {
  const std::string report = ReadFileBytes(TestDataPath(u"pdf/shared/report.pdf"));
  ASSERT_FALSE(report.empty());
  Put(dir / u"a.pdf", report);
  Put(dir / u"b.pdf", report + "\n");  // not byte for byte the same file, which is taken once
  auto images = [](const std::string& pdf) {
    int n = 0;
    for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1))
      ++n;
    return n;
  };
  RunResult once = Run({u"-o", dir / u"once.pdf", dir / u"a.pdf", dir / u"b.pdf"});
  EXPECT_EQ(once.exitCode, 0) << once.err;
  RunResult each = Run({u"--no-shared-objects", u"-o", dir / u"each.pdf", dir / u"a.pdf", dir / u"b.pdf"});
  EXPECT_EQ(each.exitCode, 0) << each.err;
  const int inOne = images(report);  // the image and its soft mask
  ASSERT_GT(inOne, 0);
  EXPECT_EQ(images(ReadFileBytes(dir / u"once.pdf")), inOne);
  EXPECT_EQ(images(ReadFileBytes(dir / u"each.pdf")), 2 * inOne);
}

// --sheet lays the merged pages out on A4 sheets, --no-cut-lines leaves the
// dashed line out; --sheet without a merge, or with another count, is refused.
TEST_F(CliTest, SheetLayoutsOfTheMergedFile) {
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  // Not byte for byte the same file, which a merge would take once.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"again.pdf", ReadFileBytes(dir / u"two.pdf") + "\n"));
  struct Case {
    std::vector<std::u16string> args;
    int pages;
    bool cutLine;
  };
  const Case cases[] = {
      {{u"--sheet", u"1"}, 4, false},
      {{u"--sheet=2"}, 2, true},
      {{u"--sheet", u"4"}, 1, true},
      {{u"--sheet", u"2", u"--no-cut-lines"}, 2, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::u16string out = dir / (u"sheets" + Utf8ToUtf16(std::to_string(n++)) + u".pdf");
    std::vector<std::u16string> args = c.args;
    for (const std::u16string& a : {std::u16string(u"-o"), out, dir / u"two.pdf", dir / u"again.pdf"}) args.push_back(a);
    RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string pdf = ReadFileBytes(out);
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page /"); at != std::string::npos; at = pdf.find("/Type /Page /", at + 1))
      ++pages;
    EXPECT_EQ(pages, c.pages) << Utf16ToUtf8(c.args[0]);
    EXPECT_EQ(pdf.find("[4 3] 0 d") != std::string::npos, c.cutLine) << Utf16ToUtf8(c.args[0]);
  }
  const std::vector<std::vector<std::u16string>> bad = {
      {u"--sheet", u"2", dir / u"two.pdf"},
      {u"--sheet", u"3", u"-m", dir / u"two.pdf"},
      {u"--sheet=", u"-m", dir / u"two.pdf"},
      {u"-m", dir / u"two.pdf", u"--sheet"},
  };
  for (const auto& args : bad) {
    RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 64) << Utf16ToUtf8(args[0]) << Utf16ToUtf8(args[1]);
    EXPECT_NE(Utf8ToUtf16(r.err).find(u"用法：tolvex-pdf"), std::u16string::npos);
  }
  EXPECT_FALSE(platform::PathExists(dir / u"two_1.pdf"));
}

TEST_F(CliTest, MissingInputsAreSkippedAndCounted) {
  CopySample(u"03-badge.gif", dir / u"badge.gif");
  RunResult some = Run({dir / u"missing.jpg", dir / u"badge.gif"});
  EXPECT_EQ(some.exitCode, 1);
  EXPECT_EQ(Lines(some.err).front(), u"跳过不存在的输入：" + (dir / u"missing.jpg"));
  EXPECT_TRUE(LooksLikePdf(dir / u"badge.pdf"));
  // Named in the result, which never says that everything converted.
  const std::u16string result = Utf8ToUtf16(some.out);
  EXPECT_EQ(result.find(u"全部转换成功"), std::u16string::npos) << some.out;
  EXPECT_NE(result.find(u"跳过：1 个\n" + dir / u"missing.jpg" + u"  (文件不存在)"), std::u16string::npos) << some.out;

  RunResult none = Run({dir / u"missing.jpg"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(Lines(none.err).back(), u"没有可转换的文件。");

  // A file already listed through its folder is not taken twice, nor is
  // the PDF the first run made of it.
  RunResult twice = Run({u"-m", dir.path(), dir / u"badge.gif"});
  EXPECT_EQ(twice.exitCode, 0) << twice.err;
  EXPECT_EQ(Lines(twice.err), (std::vector<std::u16string>{u"已跳过 1 个由本工具生成的PDF", u"正在转换 (1/1)：badge.gif",
                                                           u"正在合并PDF..."}));
}

// Duplicates follow the file system: on Linux a.gif and A.gif are two
// inputs, on Windows one input named twice.
TEST_F(CliTest, CaseVariantsAreDuplicatesOnlyWhereTheFileSystemSaysSo) {
  CopySample(u"03-badge.gif", dir / u"a.gif");
#ifdef _WIN32
  RunResult r = Run({dir / u"a.gif", dir / u"A.GIF"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.err), (std::vector<std::u16string>{u"正在转换 (1/1)：a.gif"}));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::u16string>{u"a.gif", u"a.pdf"}));
#else
  CopySample(u"03-badge.gif", dir / u"A.gif");
  RunResult r = Run({dir / u"a.gif", dir / u"A.gif"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.err), (std::vector<std::u16string>{u"正在转换 (1/2)：a.gif", u"正在转换 (2/2)：A.gif"}));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::u16string>{u"A.gif", u"A.pdf", u"a.gif", u"a.pdf"}));
#endif
}

#ifndef _WIN32
// A Linux file name need not be UTF-8: its bytes survive into the output name
// and the progress line.
TEST_F(CliTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  const std::u16string input = dir / Utf8ToUtf16("\xff\xfe \xe5\x90\x8d.gif");
  CopySample(u"03-badge.gif", input);
  RunResult r = Run({input});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "\xe6\xad\xa3\xe5\x9c\xa8\xe8\xbd\xac\xe6\x8d\xa2 (1/1)\xef\xbc\x9a\xff\xfe \xe5\x90\x8d.gif\n");
  EXPECT_TRUE(LooksLikePdf(dir / Utf8ToUtf16("\xff\xfe \xe5\x90\x8d.pdf")));
}
#endif

// Someone who knows our process id can plant folders and links under every
// name the batch may pick. The batch must skip them all and write into none.
TEST_F(CliTest, PlantedTemporaryNamesAreNeverWrittenInto) {
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  CopySample(u"03-badge.gif", dir / u"badge.gif");
  TempDir trap;
  // Names are planted for a window of tick counts that begins once planting
  // is done (Wine creates folders far slower than the clock runs); the child
  // starts only when the window has begun.
#ifdef _WIN32
  const std::uint64_t lead = 12000, window = 3000;
#else
  const std::uint64_t lead = 500, window = 4000;
#endif
  std::uint64_t from = 0;
  std::vector<std::u16string> planted;
  RunResult r = Run({u"-m", dir / u"badge.gif", dir / u"two.pdf"}, [&](std::uint32_t pid) {
    from = platform::TickCount64() + lead;
    for (std::uint64_t t = from; t < from + window; ++t) {
      std::u16string name = FormatText(u"%sTolvexPdfTools_%lu_%llu", tmpRoot.path(), pid, t);
#ifndef _WIN32
      if (t % 2 == 1) {
        ASSERT_EQ(::symlink(Utf16ToUtf8(trap.path()).c_str(), Utf16ToUtf8(name).c_str()), 0);
        planted.push_back(name);
        continue;
      }
#endif
      ASSERT_TRUE(platform::CreateFolder(name));
      planted.push_back(name);
    }
    while (platform::TickCount64() < from) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  // Only when the whole run fell inside the planted window was every name it
  // could have picked first taken; on a slow machine it may not have been.
  const bool exercised = platform::TickCount64() < from + window;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(LooksLikePdf(dir / u"转换结果_合并.pdf"));
  EXPECT_TRUE(Names(trap.path()).empty());
  for (const std::u16string& p : planted) {
    ASSERT_TRUE(platform::PathExists(p));
    EXPECT_TRUE(platform::ListFolder(p, u"").empty()) << Utf16ToUtf8(p);
  }
  EXPECT_EQ(Names(tmpRoot.path()).size(), planted.size()) << "the batch's own folder stayed behind";
  for (const std::u16string& p : planted) RemoveTree(p);
  if (!exercised) GTEST_SKIP() << "planting or the run outlasted the planted window; the name collision was not reached";
}

#ifndef _WIN32
// Ctrl+C during an office conversion: a stand-in soffice that only sleeps is
// on PATH; SIGINT ends it through the conversion's time-limit road at once,
// the rest of the batch is skipped, what was placed stays, the batch's folder
// goes, and the exit status is 130.
TEST_F(CliTest, InterruptCancelsTheBatchAndEndsTheOfficeConversion) {
  TempDir bin;
  LineFifo started(bin / u"started");
  const std::string mark = Utf16ToUtf8(bin / u"started");
  const std::string sleeper = Utf16ToUtf8(bin / u"sleeper.pid");
  Put(bin / u"soffice", "#!/bin/sh\necho $$ > \"$SOFFICE_PID\"\necho started > \"$SOFFICE_MARK\"\nexec sleep 120\n");
  ASSERT_EQ(::chmod(Utf16ToUtf8(bin / u"soffice").c_str(), 0755), 0);
  CopySample(u"01-照片.jpg", dir / u"a.jpg");
  Put(dir / u"b.docx", "not really a document");
  CopySample(u"02-logo.png", dir / u"c.png");

  RunOptions options;
  std::string temp = Utf16ToUtf8(tmpRoot.path());
  std::string path = Utf16ToUtf8(bin.path());
  path.pop_back();  // no trailing separator
  options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}, {"PATH", path + ":/usr/bin:/bin"},
                 {"SOFFICE_MARK", mark}, {"SOFFICE_PID", sleeper}};
  std::thread interrupter;
  std::string ran;
  options.beforeStart = [&](std::uint32_t pid) {
    interrupter = std::thread([pid, &started, &ran] {
      ran = started.WaitForLine();
      ::kill(static_cast<pid_t>(pid), SIGINT);
    });
  };
  const std::uint64_t start = platform::TickCount64();
  // The document first: it holds the batch's thread, so no image has started
  // when the interrupt comes (one in flight would be ended by it as well).
  RunResult r = RunProgram(TolvexPdfPath(), {dir / u"b.docx", dir / u"a.jpg", dir / u"c.png"}, options);
  interrupter.join();
  const std::uint64_t took = platform::TickCount64() - start;

  ASSERT_EQ(ran, "started") << "the stand-in soffice never ran: " << r.err;
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  EXPECT_LT(took, 60000u) << "the sleeping conversion was not ended";
  EXPECT_EQ(Utf8ToUtf16(r.out), u"已取消\n成功：0 个\n失败：0 个\n未处理：3 个\n");
  EXPECT_FALSE(platform::PathExists(dir / u"a.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"b.pdf"));
  EXPECT_FALSE(platform::PathExists(dir / u"c.pdf"));
  for (const std::u16string& name : Names(tmpRoot.path()))
    EXPECT_EQ(name.find(u"TolvexPdfTools_"), std::u16string::npos) << "the batch's folder stayed behind";
  // The stand-in (its whole process group) is gone, not left sleeping.
  const std::string pid = ReadFileBytes(Utf8ToUtf16(sleeper));
  ASSERT_FALSE(pid.empty());
  const std::string stat = ReadFileBytes(u"/proc/" + Utf8ToUtf16(pid.substr(0, pid.find('\n'))) + u"/stat");
  EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
}
#endif

#ifndef _WIN32
// A source truncated, or rewritten in place, while the merge runs fails the
// merge: nothing is written, an earlier merge's file stays as it was and no
// scratch file is left. The change is made once the program has mapped the
// source, which has many objects to read.
TEST_F(CliTest, ASourceChangedDuringTheMergeFailsItAndTouchesNothing) {
  const std::string original = pdftest::SimpleDocument(20000);
  CopySample(u"07-two-pages.pdf", dir / u"two.pdf");
  // Not byte for byte the same file, which a merge would take once.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"again.pdf", ReadFileBytes(dir / u"two.pdf") + "\n"));
  struct Case {
    const char* name;
    void (*change)(const std::string& path, const std::string& bytes);
  } cases[] = {
      {"truncated", [](const std::string& path, const std::string&) { ASSERT_EQ(::truncate(path.c_str(), 100), 0); }},
      {"rewritten in place",
       [](const std::string& path, const std::string& bytes) {
         std::string changed = bytes;
         changed[changed.size() / 2] ^= 1;
         ASSERT_TRUE(platform::WriteWholeFile(Utf8ToUtf16(path), changed));
       }},
  };
  const std::u16string earlier = dir / u"转换结果_合并.pdf";
  Put(earlier, "an earlier merge");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string victim = dir / u"源.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(victim, original));
    const std::vector<std::u16string> before = Names(dir.path());
    RunOptions options;
    const std::string temp = Utf16ToUtf8(tmpRoot.path());
    options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
    std::thread changer;
    bool changed = false;
    options.beforeStart = [&](std::uint32_t pid) {
      changer = std::thread([&, pid] {
        const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
        const std::string mapped = Utf16ToUtf8(victim);
        for (int i = 0; i < 200000 && !changed; ++i) {
          std::ifstream in(maps);  // its size reads as 0: read to the end
          const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          if (now.empty() && i > 0) return;  // the program has ended
          if (now.find(mapped) != std::string::npos) {
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
            c.change(mapped, original);
            changed = true;
            ::kill(static_cast<pid_t>(pid), SIGCONT);
          }
        }
      });
    };
    RunResult r = RunProgram(TolvexPdfPath(), {u"-m", victim, dir / u"two.pdf"}, options);
    changer.join();
    ASSERT_TRUE(changed) << "the source was never seen mapped: " << r.err;
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(Utf8ToUtf16(r.out).rfind(u"合并失败\n", 0), 0u) << r.out;
    EXPECT_NE(Utf8ToUtf16(r.out + r.err).find(u"源文件在合并期间被改动或无法再读取，未写出"), std::u16string::npos)
        << r.out << r.err;
    EXPECT_EQ(ReadFileBytes(earlier), "an earlier merge");
    EXPECT_EQ(Names(dir.path()), before) << "a file was written";
    EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "scratch left behind";
  }
}
#endif

#ifdef _WIN32
// Whether process `pid` has a view of a file whose name ends in `name`: the
// Windows counterpart of reading its /proc maps.
bool MapsFile(std::uint32_t pid, const std::u16string& name) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  bool found = false;
  MEMORY_BASIC_INFORMATION info;
  for (char* at = nullptr; !found && VirtualQueryEx(process, at, &info, sizeof info) == sizeof info;
       at = static_cast<char*>(info.BaseAddress) + info.RegionSize) {
    if (info.Type != MEM_MAPPED || info.State != MEM_COMMIT) continue;
    wchar_t mapped[1024];
    const DWORD length = K32GetMappedFileNameW(process, info.BaseAddress, mapped, 1024);
    const std::u16string text(reinterpret_cast<const char16_t*>(mapped), length);
    found = text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0;
  }
  CloseHandle(process);
  return found;
}

// Windows keeps a source as it is while the merge has it mapped: every
// attempt to cut it, rewrite it in place or rename another file over it is
// refused. Once its pages are taken the merge lets go of it while it reads
// the next source, and a change then lands; it fails the merge, which writes
// nothing and leaves an earlier merge's file as it was.
TEST_F(CliTest, AMappedSourceRefusesChangesAndOneChangedLaterFailsTheMerge) {
  const std::string original = pdftest::SimpleDocument(20000);
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"next.pdf", pdftest::SimpleDocument(40000)));
  struct Case {
    const char* name;
    bool (*change)(const std::u16string& path, const std::u16string& spare);
  } cases[] = {
      {"cut", [](const std::u16string& path, const std::u16string&) { return CutFile(path, 100); }},
      {"rewritten in place",
       [](const std::u16string& path, const std::u16string&) {
         return platform::WriteWholeFile(path, "%PDF-1.4 rewritten");
       }},
      {"replaced by a rename",
       [](const std::u16string& path, const std::u16string& spare) {
         return MoveFileExW(reinterpret_cast<const wchar_t*>(spare.c_str()),
                            reinterpret_cast<const wchar_t*>(path.c_str()), MOVEFILE_REPLACE_EXISTING) != 0;
       }},
  };
  const std::u16string earlier = dir / u"转换结果_合并.pdf";
  Put(earlier, "an earlier merge");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string victim = dir / u"源.pdf";
    const std::u16string spare = dir / u"spare.bin";
    ASSERT_TRUE(platform::WriteWholeFile(victim, original));
    ASSERT_TRUE(platform::WriteWholeFile(spare, "%PDF-1.4 a replacement"));
    std::vector<std::u16string> before = Names(dir.path());
    std::atomic<bool> ended{false};
    bool seen = false, refused = false, landed = false;
    std::thread changer;
    RunOptions options;
    const std::string temp = Utf16ToUtf8(tmpRoot.path());
    options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
    options.beforeStart = [&](std::uint32_t pid) {
      changer = std::thread([&, pid] {
        while (!ended && !seen) seen = MapsFile(pid, u"\\源.pdf");
        while (seen && !ended && !landed) {
          landed = c.change(victim, spare);
          refused = refused || !landed;
        }
      });
    };
    RunResult r = RunProgram(TolvexPdfPath(), {u"-m", victim, dir / u"next.pdf"}, options);
    ended = true;
    changer.join();
    ASSERT_TRUE(seen) << "the source was never seen mapped: " << r.err;
    EXPECT_TRUE(refused) << "a change landed while the source was mapped";
    ASSERT_TRUE(landed) << "no change landed before the merge ended";
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(Utf8ToUtf16(r.out).rfind(u"合并失败\n", 0), 0u) << r.out;
    EXPECT_NE(Utf8ToUtf16(r.out + r.err).find(u"源文件在合并期间被改动或无法再读取，未写出"), std::u16string::npos)
        << r.out << r.err;
    EXPECT_EQ(ReadFileBytes(earlier), "an earlier merge");
    std::vector<std::u16string> after = Names(dir.path());
    std::erase(before, u"spare.bin");  // the rename takes it
    std::erase(after, u"spare.bin");
    EXPECT_EQ(after, before) << "a file was written";
    EXPECT_TRUE(Names(tmpRoot.path()).empty()) << "scratch left behind";
    platform::RemoveFile(spare);
  }
}
#endif

#ifndef _WIN32
// On a terminal (script(1) gives the program one) the progress is one line
// rewritten with carriage returns, ended before the result; through a pipe it
// stays one line per file.
TEST_F(CliTest, ATerminalGetsOneUpdatingProgressLine) {
  CopySample(u"01-照片.jpg", dir / u"a-long-name.jpg");
  CopySample(u"02-logo.png", dir / u"b.png");
  const std::string command = "'" + Utf16ToUtf8(TolvexPdfPath()) + "' '" + Utf16ToUtf8(dir / u"a-long-name.jpg") + "' '" +
                              Utf16ToUtf8(dir / u"b.png") + "' 2>&1 >/dev/null";
  std::string temp = Utf16ToUtf8(tmpRoot.path());
  RunOptions options;
  options.env = {{"TMPDIR", temp}};
  RunResult r = RunProgram(u"/usr/bin/script", {u"-qec", Utf8ToUtf16(command), u"/dev/null"}, options);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // The terminal turns each line feed into CR LF.
  // The shorter second line blanks what the first showed beyond it (a full-
  // width colon and the CJK words count two columns each).
  EXPECT_EQ(Utf8ToUtf16(r.out), u"\r正在转换 (1/2)：a-long-name.jpg\r正在转换 (2/2)：b.png" + std::u16string(10, u' ') +
                                    u"\r\n")
      << r.out;

  RunResult piped = Run({dir / u"a-long-name.jpg", dir / u"b.png"});
  EXPECT_EQ(Utf8ToUtf16(piped.err), u"正在转换 (1/2)：a-long-name.jpg\n正在转换 (2/2)：b.png\n");
}
#endif

// Run as a new user would: convert a folder, then merge it, then merge it
// again. What the program wrote beside the inputs is never taken a second time.
TEST_F(CliTest, TwoRunsOverAFolderGiveEachPageOnce) {
  const std::u16string folder = dir / u"r";
  ASSERT_TRUE(platform::CreateFolder(folder));
  CopySample(u"03-badge.gif", folder + u"/a.gif");
  CopySample(u"02-logo.png", folder + u"/b.png");
  RunResult convert = Run({folder});
  ASSERT_EQ(convert.exitCode, 0) << convert.err;
  ASSERT_TRUE(LooksLikePdf(folder + u"/a.pdf"));

  const std::vector<std::u16string> inputs = {u"a.gif", u"b.png"};
  for (const std::u16string merged : {u"转换结果_合并.pdf", u"转换结果_合并(2).pdf"}) {
    SCOPED_TRACE(Utf16ToUtf8(merged));
    RunResult merge = Run({u"-m", folder});
    EXPECT_EQ(merge.exitCode, 0) << merge.err;
    std::vector<std::u16string> named;
    ASSERT_TRUE(ReadToolMark(folder + u"/" + merged, named));
    EXPECT_EQ(named, inputs);
    EXPECT_NE(Utf8ToUtf16(merge.err).find(u"已跳过 "), std::u16string::npos);
#ifndef _WIN32
    EXPECT_EQ(QpdfPages(folder + u"/" + merged), 2);
    EXPECT_EQ(QpdfOutlineTitles(folder + u"/" + merged), (std::vector<std::string>{"a", "b"}));
#endif
  }
}

TEST_F(CliTest, ABadMergeNameStopsTheBatchBeforeAnythingIsConverted) {
  CopySample(u"03-badge.gif", dir / u"a.gif");
  for (const std::u16string name : {u"a/b", u"../up", u"CON", u"报告?"}) {
    RunResult r = Run({u"-m", u"-n", name, dir.path()});
    EXPECT_EQ(r.exitCode, 64) << Utf16ToUtf8(name);
    EXPECT_NE(Utf8ToUtf16(r.err).find(u"tolvex-pdf：合并文件名"), std::u16string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::u16string>{u"a.gif"}) << "nothing converted";
  EXPECT_TRUE(Names(tmpRoot.path()).empty());
}

TEST_F(CliTest, AFolderMergesInTheOrderFileManagersShow) {
  // Five different files, the last of the four palette entries (bytes 22 to
  // 24) set apart: identical ones would be merged once.
  const std::string badge = ReadFileBytes(Sample(u"03-badge.gif"));
  char blue = 0;
  for (const char16_t* n : {u"10", u"2", u"11", u"1", u"3"}) {
    std::string copy = badge;
    copy[24] = blue++;
    Put(dir / (u"扫描" + std::u16string(n) + u".gif"), copy);
  }
  RunResult r = Run({u"-m", dir.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::u16string> named;
  ASSERT_TRUE(ReadToolMark(dir / u"转换结果_合并.pdf", named));
  EXPECT_EQ(named, (std::vector<std::u16string>{u"扫描1.gif", u"扫描2.gif", u"扫描3.gif", u"扫描10.gif", u"扫描11.gif"}));
#ifndef _WIN32
  EXPECT_EQ(QpdfOutlineTitles(dir / u"转换结果_合并.pdf"),
            (std::vector<std::string>{"扫描1", "扫描2", "扫描3", "扫描10", "扫描11"}));
#endif
}

}  // namespace
