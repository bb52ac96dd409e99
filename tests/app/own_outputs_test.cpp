// The program's mark on what it writes, and the batch's rule of leaving out
// its own outputs of inputs it holds.
#include "app/own_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/merge_phase.h"
#include "convert/image_pages_pdf.h"
#include "pdf/merge/appended_mark.h"
#include "pdf/merge/tool_mark.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"
#include "window_fake_shell.h"

namespace {

using Names = std::vector<std::u16string>;

// A file that starts as this program's writers start theirs.
std::string Marked(const Names& inputs) {
  return "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" + ToolMarkObject(9, NewDocumentInfo(u"x", inputs)) + "1 0 obj\n<< >>\nendobj\n";
}

TEST(ToolMarkTest, ReadsBackWhatTheWritersPutAndNothingElse) {
  const Names names = {u"扫描1.jpg", u"a b.PNG", u"\U0001F600.gif"};
  Names read;
  ASSERT_TRUE(ParseToolMark(Marked(names), read));
  EXPECT_EQ(read, names);

  // The image writer's own file carries it, its /Info pointing at it.
  ImagePage page;
  page.image.data = "x";
  page.image.width = page.image.height = 1;
  page.width = page.height = 1;
  const std::string image = BuildImagePagesPdf({page}, u"照片", {u"照片.jpg"});
  ASSERT_TRUE(ParseToolMark(image, read));
  EXPECT_EQ(read, Names{u"照片.jpg"});
  EXPECT_NE(image.find("/Info 7 0 R >>"), std::string::npos);

  const std::string whole = Marked(names);
  EXPECT_FALSE(ParseToolMark(whole.substr(0, whole.find("endobj")), read)) << "a mark cut short";
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(ParseToolMark(pdftest::SimpleDocument(1), read)) << "another program's file";
  std::string otherProducer = whole;
  otherProducer.replace(otherProducer.find("<FEFF0054"), 9, "<FEFF0058");
  EXPECT_FALSE(ParseToolMark(otherProducer, read)) << "another producer";
  EXPECT_FALSE(ParseToolMark("", read));
}

class OwnOutputsTest : public ::testing::Test {
 protected:
  std::u16string Put(std::u16string_view name, const std::string& bytes) {
    const std::u16string path = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes));
    return path;
  }
  TempDir dir;
};

TEST_F(OwnOutputsTest, OnlyOutputsOfInputsInTheListAreLeftOut) {
  const std::u16string a = Put(u"a.gif", "GIF89a");
  const std::u16string b = Put(u"b.png", "png");
  const std::u16string aPdf = Put(u"a.pdf", Marked({u"a.gif"}));
  // A same-stem PDF that is not ours stays.
  const std::u16string bPdf = Put(u"b.pdf", pdftest::SimpleDocument(1));
  // Ours, but made from an input the list does not hold.
  const std::u16string c = Put(u"c.png", "png");
  const std::u16string cPdf = Put(u"c.pdf", Marked({u"c.gif"}));
  const std::u16string merged = Put(u"转换结果_合并.pdf", Marked({u"a.gif", u"b.png"}));
  const std::u16string mergedAgain = Put(u"转换结果_合并(2).pdf", Marked({u"a.gif", u"b.png", u"a.pdf"}));
  const std::u16string mergedElsewhere = Put(u"报告_合并.pdf", Marked({u"a.gif", u"x.png"}));
  // Ours and made from a listed input, but its name gives no reason to look.
  const std::u16string renamed = Put(u"renamed.pdf", Marked({u"a.gif"}));

  std::vector<std::u16string> files = {a, aPdf, b, bPdf, c, cPdf, merged, mergedAgain, mergedElsewhere, renamed};
  EXPECT_EQ(DropOwnOutputs(files), 3);
  EXPECT_EQ(files, (std::vector<std::u16string>{a, b, bPdf, c, cPdf, mergedElsewhere, renamed}));

  // Without its input the output is a PDF like any other; from `from` on only.
  files = {aPdf, merged};
  EXPECT_EQ(DropOwnOutputs(files), 0);
  files = {a, aPdf, Put(u"a(2).pdf", Marked({u"a.gif"}))};
  EXPECT_EQ(DropOwnOutputs(files, 2), 1);
  EXPECT_EQ(files, (std::vector<std::u16string>{a, aPdf}));
  // A mark naming the file itself, or nothing, takes nothing out.
  files = {a, Put(u"a.pdf", Marked({u"a.pdf"})), Put(u"x_合并.pdf", Marked({}))};
  EXPECT_EQ(DropOwnOutputs(files), 0);
  // An office suite's file, the mark appended at its end.
  std::string update;
  ASSERT_TRUE(ComposeMarkUpdate(pdftest::SimpleDocument(1), {u"报告.docx"}, update));
  const std::u16string doc = Put(u"报告.docx", "PK");
  files = {doc, Put(u"报告.pdf", pdftest::SimpleDocument(1) + update)};
  EXPECT_EQ(DropOwnOutputs(files), 1);
  EXPECT_EQ(files, std::vector<std::u16string>{doc});
  EXPECT_EQ(OwnOutputsSkippedText(2), u"已跳过 2 个由本工具生成的PDF");
}

class OwnOutputsWindowTest : public WindowTest {
 protected:
  TempDir dir;
};

TEST_F(OwnOutputsWindowTest, AddingAFolderAgainLeavesOutWhatTheFirstBatchWrote) {
  const std::u16string a = dir / u"a.gif";
  const std::u16string aPdf = dir / u"a.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(a, "GIF89a"));
  model.AddPaths({a});
  ASSERT_TRUE(platform::WriteWholeFile(aPdf, Marked({u"a.gif"})));
  model.AddPaths({a, aPdf});
  EXPECT_EQ(model.InputFiles(), (std::vector<std::u16string>{a}));
  EXPECT_EQ(shell.rows, model.InputFiles());
  EXPECT_EQ(shell.status, u"已跳过 1 个由本工具生成的PDF");
}

}  // namespace
