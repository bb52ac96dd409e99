// An OFD invoice through the real tolvex-pdf on both platforms (under Wine
// for Windows): alone, merged with a PDF and an image, and merged with its
// duplicates.
#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "tolvex_pdf.h"

namespace {

// Converts the invoice by itself, then merges it with a PDF and an image, and both times looks for
// the OFD's bytes inside the result.
TEST(OfdCli, AnInvoiceConvertsAloneAndMergesWithItsOriginalInside) {
  TempDir dir, tmpRoot;
  RunOptions options;
  const std::string temp = Utf16ToUtf8(tmpRoot.path());
  // One test body serves both platforms: Linux programs read TMPDIR, Windows ones TMP and TEMP.
  options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
  const std::string invoice = ReadFileBytes(TestDataPath(u"ofd/seal_v4_png.ofd"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"发票.ofd", invoice));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"b.pdf", ReadFileBytes(TestDataPath(u"pdf/plain.pdf"))));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"c.png", ReadFileBytes(TestDataPath(u"images/alpha.png"))));

  // Without -o the result goes beside the input under its stem, which is where the next read
  // expects it.
  RunResult alone = RunProgram(TolvexPdfPath(), {dir / u"发票.ofd"}, options);
  ASSERT_EQ(alone.exitCode, 0) << alone.out << alone.err;
  const std::string pdf = ReadFileBytes(dir / u"发票.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find(invoice), std::string::npos);  // the original, attached as it is

  RunResult merged = RunProgram(TolvexPdfPath(), {u"-o", dir / u"all.pdf", dir / u"发票.ofd", dir / u"b.pdf", dir / u"c.png"},
                                options);
  ASSERT_EQ(merged.exitCode, 0) << merged.out << merged.err;
  // The text sought starts after the bookmark count, so only the number of merged files, one per
  // input, is pinned.
  EXPECT_NE(Utf8ToUtf16(merged.out).find(u"个书签（并入 3 个文件）"), std::u16string::npos) << merged.out;
  // A plain byte search succeeds only if the attachment is stored uncompressed and in one piece,
  // so the merge must keep it that way too.
  EXPECT_NE(ReadFileBytes(dir / u"all.pdf").find(invoice), std::string::npos);
}

// The same package again with a ZIP comment: other bytes, the same invoice,
// as a second download of it gives.
std::string AnotherDownload(std::string package) {
  // Keep this under 256 bytes: only the low byte of the two-byte little-endian length is written
  // below. These 16 characters store 16, and the high byte stays 0.
  const std::string comment = "downloaded again";
  // The end record is the last 22 bytes; its last field, the comment length, is 0.
  package[package.size() - 2] = static_cast<char>(comment.size());
  return package + comment;
}

// Six inputs hold two repeats of one invoice, one byte for byte and one with other bytes; both are
// skipped, so four are merged.
TEST(OfdCli, DuplicateInvoicesAreMergedOnceAndNamed) {
  TempDir dir, tmpRoot;
  RunOptions options;
  const std::string temp = Utf16ToUtf8(tmpRoot.path());
  options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
  const std::string invoice = ReadFileBytes(TestDataPath(u"ofd/seal_v4_png.ofd"));
  ASSERT_TRUE(platform::CreateFolder(dir / u"副本"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"发票.ofd", invoice));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"副本/发票.ofd", invoice));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"重新下载.ofd", AnotherDownload(invoice)));
  // Shares its stem with 报销.pdf but not its content: the pair is only reported as possibly the
  // same invoice, and both still count among the four merged.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"报销.ofd", ReadFileBytes(TestDataPath(u"ofd/seal_v1_ofd.ofd"))));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"报销.pdf", ReadFileBytes(TestDataPath(u"pdf/plain.pdf"))));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"c.png", ReadFileBytes(TestDataPath(u"images/alpha.png"))));

  RunResult merged = RunProgram(TolvexPdfPath(),
                                {u"-o", dir / u"all.pdf", dir / u"发票.ofd", dir / u"副本/发票.ofd", dir / u"报销.pdf",
                                 dir / u"重新下载.ofd", dir / u"报销.ofd", dir / u"c.png"},
                                options);
  ASSERT_EQ(merged.exitCode, 0) << merged.out << merged.err;
  const std::u16string out = Utf8ToUtf16(merged.out);
  EXPECT_NE(out.find(u"个书签（并入 4 个文件）"), std::u16string::npos) << merged.out;
  // Notices give bare file names, so 发票.ofd here does not show which of the two folders' copies
  // was skipped.
  EXPECT_NE(out.find(u"\n\n已跳过重复的发票：发票.ofd、重新下载.ofd\n\n可能是同一张发票：报销.pdf、报销.ofd"),
            std::u16string::npos)
      << merged.out;
  const std::u16string status = Utf8ToUtf16(merged.err);
  EXPECT_NE(status.find(u"已跳过重复的发票：发票.ofd、重新下载.ofd\n"), std::u16string::npos) << merged.err;
  EXPECT_NE(status.find(u"可能是同一张发票：报销.pdf、报销.ofd\n"), std::u16string::npos) << merged.err;
  // c.png is the sixth argument yet numbered 4 of 4, so repeats are dropped before the progress
  // total is set.
  EXPECT_NE(status.find(u"正在转换 (4/4)：c.png"), std::u16string::npos) << "only four converted: " << merged.err;
}

}  // namespace
