// An OFD invoice through the real tolvex-pdf on both platforms (under Wine
// for Windows): alone, and merged with a PDF and an image.
#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "base/text.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "tolvex_pdf.h"

namespace {

TEST(OfdCli, AnInvoiceConvertsAloneAndMergesWithItsOriginalInside) {
  TempDir dir, tmpRoot;
  RunOptions options;
  const std::string temp = Utf16ToUtf8(tmpRoot.path());
  options.env = {{"TMPDIR", temp}, {"TMP", temp}, {"TEMP", temp}};
  const std::string invoice = ReadFileBytes(TestDataPath(u"ofd/seal_v4_png.ofd"));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"发票.ofd", invoice));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"b.pdf", ReadFileBytes(TestDataPath(u"pdf/plain.pdf"))));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"c.png", ReadFileBytes(TestDataPath(u"images/alpha.png"))));

  RunResult alone = RunProgram(TolvexPdfPath(), {dir / u"发票.ofd"}, options);
  ASSERT_EQ(alone.exitCode, 0) << alone.out << alone.err;
  const std::string pdf = ReadFileBytes(dir / u"发票.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find(invoice), std::string::npos);  // the original, attached as it is

  RunResult merged = RunProgram(TolvexPdfPath(), {u"-o", dir / u"all.pdf", dir / u"发票.ofd", dir / u"b.pdf", dir / u"c.png"},
                                options);
  ASSERT_EQ(merged.exitCode, 0) << merged.out << merged.err;
  EXPECT_NE(Utf8ToUtf16(merged.out).find(u"个书签（并入 3 个文件）"), std::u16string::npos) << merged.out;
  EXPECT_NE(ReadFileBytes(dir / u"all.pdf").find(invoice), std::string::npos);
}

}  // namespace
