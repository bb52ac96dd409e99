// Leaving the same invoice out of a merge the second time: byte-identical
// files, OFD invoices of one code and number; naming a PDF and an OFD of one
// stem.
#include "app/duplicate_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/ofd_invoice_number.h"
#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace {

using Names = std::vector<std::u16string>;

// An OFD package holding only its OFD.xml, with these custom data entries.
std::string InvoicePackage(const std::string& customData, const std::string& title = "发票") {
  // The title is a parameter so that two packages can carry the same invoice number and still
  // differ in their bytes.
  const std::string ofd = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + std::string(kOfdNs) +
                          " Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0</ofd:DocID><ofd:Title>" + title +
                          "</ofd:Title><ofd:CustomDatas>" + customData +
                          "</ofd:CustomDatas></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
                          "</ofd:DocBody></ofd:OFD>";
  return ZipBuilder().Add("OFD.xml", ofd).Build();
}

// An empty code leaves the whole entry out instead of writing an empty one, which is how an
// invoice with only a number is made.
std::string Numbered(const std::string& code, const std::string& number, const std::string& title = "发票") {
  std::string custom;
  if (!code.empty()) custom += "<ofd:CustomData Name=\"发票代码\">" + code + "</ofd:CustomData>";
  custom += "<ofd:CustomData Name=\"发票号码\">" + number + "</ofd:CustomData>";
  return InvoicePackage(custom, title);
}

TEST(OfdInvoiceNumberTest, CodeAndNumberFromTheCustomData) {
  // Blanks are trimmed from the entry's name as well as its value, so "\n  42 \n" reads as 42. A
  // number made only of blanks is then empty and counts as not found. The rows that find nothing
  // also expect both fields to stay empty.
  struct {
    const char* name;
    std::string bytes;
    bool found;
    std::string code, number;
  } cases[] = {
      {"code and number", Numbered("011002300111", "12345678"), true, "011002300111", "12345678"},
      {"number only", Numbered("", "27000000000000000001"), true, "", "27000000000000000001"},
      {"spaces around the values",
       InvoicePackage("<ofd:CustomData Name=\" 发票号码 \">\n  42 \n</ofd:CustomData>"), true, "", "42"},
      {"the first of two numbers",
       InvoicePackage("<ofd:CustomData Name=\"发票号码\">1</ofd:CustomData>"
                      "<ofd:CustomData Name=\"发票号码\">2</ofd:CustomData>"), true, "", "1"},
      {"other custom data only", InvoicePackage("<ofd:CustomData Name=\"开票日期\">2027</ofd:CustomData>"), false,
       "", ""},
      {"empty number", InvoicePackage("<ofd:CustomData Name=\"发票号码\"> </ofd:CustomData>"), false, "", ""},
      {"no package", "%PDF-1.4 not a zip", false, "", ""},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a value read for one row cannot make the next one pass.
    OfdInvoiceNumber number;
    ASSERT_EQ(ReadOfdInvoiceNumber(c.bytes, number), c.found) << c.name;
    EXPECT_EQ(number.code, c.code) << c.name;
    EXPECT_EQ(number.number, c.number) << c.name;
  }
}

class DuplicateInputsTest : public ::testing::Test {
 protected:
  // Writes a fixture and returns its full path for the input list. It uses EXPECT because the
  // fatal ASSERT macros work only in functions that return void.
  std::u16string Put(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = dir / name;
    EXPECT_TRUE(platform::WriteWholeFile(path, bytes)) << "writing a fixture";
    return path;
  }
  // Two folders allow two inputs with the same file name. They must exist before Put writes into
  // them, and SetUp runs ahead of the test body.
  void SetUp() override {
    ASSERT_TRUE(platform::CreateFolder(dir / u"a"));
    ASSERT_TRUE(platform::CreateFolder(dir / u"b"));
  }
  TempDir dir;
};

TEST_F(DuplicateInputsTest, ByteIdenticalFilesAndOneInvoiceNumberAreMergedOnce) {
  Names files = {
      Put(u"a/发票1.pdf", "%PDF-1.4 invoice one"),
      Put(u"b/发票1副本.pdf", "%PDF-1.4 invoice one"),       // the same bytes from another folder
      Put(u"a/other.pdf", "%PDF-1.4 invoice two"),           // the same size, other bytes
      Put(u"a/长.pdf", std::string(5000, 'x') + "1"),
      Put(u"b/长.pdf", std::string(5000, 'x') + "2"),        // apart only past their first bytes
      Put(u"a/扫描.jpg", "jpeg bytes"),
      Put(u"b/扫描.jpg", "jpeg bytes"),                      // any type
      Put(u"a/电子发票.ofd", Numbered("011002300111", "12345678", "一")),
      Put(u"b/再次下载.ofd", Numbered("011002300111", "12345678", "第二次")),  // other bytes, one invoice
      Put(u"a/另一代码.ofd", Numbered("011002300112", "12345678")),
      Put(u"a/全电.ofd", Numbered("", "27000000000000000001")),
      Put(u"a/无号码.ofd", InvoicePackage("")),
      Put(u"b/无号码2.ofd", InvoicePackage("", "另一份")),
  };
  // The call removes entries from the list it is given, so the original order is kept here to
  // compare against.
  const Names all = files;
  DuplicateInputs found = DropDuplicateInputs(files);
  // The earlier file of a pair stays and the later one is reported by its bare name. Entry 1
  // repeats the bytes of entry 0, entry 6 those of entry 5, and entry 8 has the code and number of
  // entry 7.
  EXPECT_EQ(found.skipped, (Names{u"发票1副本.pdf", u"扫描.jpg", u"再次下载.ofd"}));
  // Ten of thirteen remain, in their old order. Entries 3 and 4 have equal sizes and differ only
  // in the last byte, after 5000 equal ones. Entry 9 shares its number with entry 7 but not the
  // code. Entries 11 and 12 have no number, and two missing numbers must not count as a match.
  EXPECT_EQ(files, (Names{all[0], all[2], all[3], all[4], all[5], all[7], all[9], all[10], all[11], all[12]}));
  EXPECT_TRUE(found.possible.empty());
  EXPECT_EQ(DuplicatesSkippedText(found.skipped), u"已跳过重复的发票：发票1副本.pdf、扫描.jpg、再次下载.ofd");
}

TEST_F(DuplicateInputsTest, APdfAndAnOfdOfOneStemAreBothKeptAndNamed) {
  Names files = {
      Put(u"a/报销.pdf", "%PDF-1.4 the pdf"),
      Put(u"a/车票.pdf", "%PDF-1.4 ticket"),
      Put(u"b/报销.ofd", Numbered("", "1")),
      Put(u"b/车票.pdf", "%PDF-1.4 ticket, other"),  // two PDFs of one stem: two files
      Put(u"a/车票.jpg", "jpeg"),
      Put(u"b/发票.OFD", Numbered("", "2")),
      Put(u"a/发票.pdf", "%PDF-1.4 third"),
  };
  const Names all = files;
  DuplicateInputs found = DropDuplicateInputs(files);
  EXPECT_TRUE(found.skipped.empty());
  // A shared stem is only a hint, so it leads to a message and never to a removal.
  EXPECT_EQ(files, all);
  // The names in a pair follow the list order and not the type, so 发票.OFD comes before 发票.pdf; the
  // upper-case extension is recognised as well. 车票 is not named, because its two PDFs and one JPG
  // include no OFD.
  EXPECT_EQ(found.possible, (Names{u"报销.pdf、报销.ofd", u"发票.OFD、发票.pdf"}));
  EXPECT_EQ(PossibleDuplicatesText(found.possible), u"可能是同一张发票：报销.pdf、报销.ofd；发票.OFD、发票.pdf");
}

}  // namespace
