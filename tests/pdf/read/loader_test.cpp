#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/read/lexer.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

namespace {

using pdftest::PdfBuilder;
using pdftest::ReplaceLast;
using pdftest::SimpleDocument;
using pdftest::XrefOptions;

OpenFailure Load(std::string bytes) {
  PdfDocument doc;
  return doc.OpenFromBytes(std::move(bytes)).failure;
}

TEST(OpenTest, Failures) {
  // Damaged tables are rebuilt by scan (damaged_open_test.cpp); the texts
  // remain for files in which the scan finds nothing.
  const std::string good = SimpleDocument(1);
  struct Case {
    const char* name;
    std::string bytes;
    OpenFailure failure;
  } cases[] = {
      {"healthy", good, OpenFailure::None},
      {"byte-order mark first", "\xEF\xBB\xBF" + good, OpenFailure::None},
      {"white space first", " " + good, OpenFailure::None},
      {"shorter than 8 bytes", "%PDF-1.", OpenFailure::NotPdf},
      {"no header, no objects", "this is not a PDF at all", OpenFailure::NotPdf},
      {"exactly 8 bytes", "%PDF-1.4", OpenFailure::NoStartxref},
      {"no startxref", "%PDF-1.4\n1 0 nothing\n", OpenFailure::NoStartxref},
      {"startxref without a number", "%PDF-1.4\nstartxref\n%%EOF", OpenFailure::NoStartxref},
      {"startxref past the file size", "%PDF-1.4\nstartxref\n24\n", OpenFailure::NoStartxref},
      {"negative startxref", "%PDF-1.4\nstartxref\n-5\n%%EOF", OpenFailure::NoStartxref},
      {"startxref pointing at junk", "%PDF-1.4\njunk\nstartxref\n3\n%%EOF", OpenFailure::BrokenXref},
      {"trailer not a dictionary", "%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n[<< >>]\nstartxref\n9\n",
       OpenFailure::BrokenXref},
      {"encrypted, even by null", SimpleDocument(1, {XrefOptions::Kind::Classic, "/Encrypt null"}),
       OpenFailure::Encrypted},
      {"empty", "", OpenFailure::InvalidSize},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.failure) << c.name;
}

TEST(OpenTest, StartxrefIsTheLastOneFollowedByANumber) {
  std::string bytes = SimpleDocument(1);
  const std::size_t at = bytes.rfind("startxref");
  // The real startxref is kept and a later, number-less one appended: the
  // earlier occurrence is not used (it may describe the file before its
  // newest update); the table is rebuilt.
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(bytes + "startxref\n%%EOF\n"));
  EXPECT_EQ(doc.TableRecovery(), PdfDocument::Recovery::Rebuilt);
  EXPECT_GT(doc.Xref().size(), 2u);
  // The number may follow after comments and line ends.
  std::string commented = bytes.substr(0, at) + "startxref % where\r\n% again\n" +
                          bytes.substr(at + 10);
  PdfDocument doc2;
  EXPECT_TRUE(doc2.OpenFromBytes(commented)) << commented.substr(at);
}

TEST(OpenTest, StartxrefSearchStaysLinearOnCommentRuns) {
  // Every occurrence is followed by a comment running to the end of one long
  // line: the search must not walk that line once per occurrence.
  std::string bytes = "%PDF-1.4\n";
  for (int i = 0; i < 200000; ++i) bytes += "startxref%";
  bytes += "\n";
  PdfDocument doc;
  EXPECT_EQ(doc.OpenFromBytes(bytes).failure, OpenFailure::NoStartxref);
  std::string withNumber = "%PDF-1.4\nstartxref\n5\n" + bytes.substr(9) + "startxref\n5\n";
  PdfDocument doc2;
  EXPECT_EQ(doc2.OpenFromBytes(withNumber).failure, OpenFailure::BrokenXref) << "the last startxref 5 was found";
}

TEST(OpenTest, StartxrefSearchAgreesWithTheByteByByteReading) {
  // The search reads each "startxref" from the end with ReadNumber; the
  // loader does the same in one pass. Random files built from the tokens
  // that matter must give the same verdict.
  const std::string_view pieces[] = {"startxref", "startxref", " ", "\n", "\r", "%", "%%EOF", "1", "9",
                                     "-", "+", ".", "x", "\t", std::string_view("\0", 1)};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = "%PDF-1.4\n";
    const int count = static_cast<int>(next() >> 16) % 40;
    for (int i = 0; i < count; ++i) {
      bytes += pieces[(next() >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    // Only the last occurrence counts: an earlier one may describe the
    // file before its newest update.
    bool found = false;
    double value = 0;
    for (std::int64_t i = static_cast<std::int64_t>(bytes.size()) - 9; i >= 0; --i) {
      if (bytes.compare(static_cast<std::size_t>(i), 9, "startxref") != 0) continue;
      PdfLexer lexer(bytes.data() + i + 9, bytes.size() - static_cast<std::size_t>(i) - 9);
      found = lexer.ReadNumber(value);
      break;
    }
    const bool usable = found && TruncateTo64(value) >= 0 && TruncateTo64(value) < static_cast<std::int64_t>(bytes.size());
    EXPECT_EQ(Load(bytes) == OpenFailure::NoStartxref, !usable) << round;
  }
}

TEST(OpenTest, ClassicTablesAreReadAsTokens) {
  const std::string bytes =
      "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n"
      "xref % a comment\n0 2 0 0 f 9 0 n\r\n\r\n 3 1\n"
      "77 5\nn\n9 -2\n5 2\n0 0 x 0 0 n\ntrailer << /Size 4 /Root 1 0 R >>\nstartxref\n45\n";
  PdfDocument doc;
  ASSERT_EQ(bytes.find("xref"), 45u);
  ASSERT_TRUE(doc.OpenFromBytes(bytes));
  ASSERT_EQ(doc.Xref().size(), 3u);
  EXPECT_EQ(doc.Xref().count(5), 0u) << "a type byte other than n skips the entry";
  EXPECT_EQ(doc.Xref().at(6).offset, 0) << "'0 0 n' is as good as the fixed-width form";
  EXPECT_EQ(doc.Xref().at(1).offset, 9);
  EXPECT_EQ(doc.Xref().at(3).offset, 77);
  EXPECT_EQ(doc.Xref().at(3).gen, 5);
  EXPECT_EQ(doc.Xref().count(0), 0u) << "free entries are not stored";
  EXPECT_EQ(doc.GetObject(1).kind, PdfKind::Dictionary);
}

TEST(OpenTest, NewestSectionWinsAndItsTrailerWhole) {
  PdfBuilder base;
  base.AddObject(1, "<< /Type /Catalog >>");
  base.AddObject(5, "(old)");
  std::string first = base.Build({XrefOptions::Kind::Classic, "/Root 1 0 R /Info 9 0 R"});
  PdfBuilder update(first);
  update.AddObject(5, "(new)");
  XrefOptions o;
  o.trailerExtra = "/Root 1 0 R";
  o.prev = base.xrefOffset();
  std::string bytes = update.Build(o);
  PdfDocument doc;
  ASSERT_TRUE(doc.OpenFromBytes(bytes));
  EXPECT_EQ(doc.GetObject(5).text, "new");
  EXPECT_EQ(doc.GetObject(1).kind, PdfKind::Dictionary) << "older sections still contribute";
  EXPECT_EQ(DictFind(doc.Trailer(), "Info"), nullptr) << "keys are not merged from older trailers";
  EXPECT_NE(DictFind(doc.Trailer(), "Prev"), nullptr);
}

TEST(OpenTest, PrevChains) {
  auto chain = [](int sections, bool selfLoop) {
    PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog >>");
    std::string bytes = b.Build({XrefOptions::Kind::Classic, "/Root 1 0 R"});
    std::int64_t prev = b.xrefOffset();
    for (int i = 1; i < sections; ++i) {
      PdfBuilder u(bytes);
      u.AddObject(i + 1, std::to_string(i));
      XrefOptions o;
      o.prev = prev;
      bytes = u.Build(o);
      prev = u.xrefOffset();
    }
    if (selfLoop) {
      // Damage: a section whose Prev is its own offset.
      PdfBuilder u(bytes);
      XrefOptions o;
      o.prev = static_cast<std::int64_t>(bytes.size());  // u writes its table right there
      bytes = u.Build(o);
      EXPECT_EQ(u.xrefOffset(), o.prev);
    }
    return bytes;
  };
  PdfDocument full;
  EXPECT_TRUE(full.OpenFromBytes(chain(kMaxPrevDepth + 1, false)))
      << "the startxref section and kMaxPrevDepth Prev steps";
  EXPECT_EQ(full.TableRecovery(), PdfDocument::Recovery::None);
  // A chain that breaks keeps the sections read, and the scan adds what
  // they lack: here object 1, in the oldest section only.
  PdfDocument tooLong;
  EXPECT_TRUE(tooLong.OpenFromBytes(chain(kMaxPrevDepth + 2, false)));
  EXPECT_EQ(tooLong.TableRecovery(), PdfDocument::Recovery::ChainPatched);
  EXPECT_EQ(tooLong.Xref().size(), static_cast<std::size_t>(kMaxPrevDepth) + 2);
  EXPECT_EQ(tooLong.GetObject(1).kind, PdfKind::Dictionary);
  // A section without entries whose Prev is itself: nothing is read before
  // the chain fails, so the table is rebuilt.
  PdfDocument loop;
  EXPECT_TRUE(loop.OpenFromBytes(chain(1, true))) << "a section whose Prev is itself";
  EXPECT_EQ(loop.TableRecovery(), PdfDocument::Recovery::Rebuilt);
}

TEST(OpenTest, FromFiles) {
  TempDir dir;
  const std::string good = SimpleDocument(2);
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"合并 源.pdf", good));
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"empty.pdf", ""));
  PdfDocument doc;
  EXPECT_TRUE(doc.Open(dir / u"合并 源.pdf"));
  EXPECT_EQ(doc.Bytes(), good);
  // A file is mapped, not read: there is no memory of its own to hand back,
  // and a buffer offered for reading is left alone.
  std::string buffer = doc.ReleaseData();
  EXPECT_TRUE(buffer.empty());
  EXPECT_TRUE(doc.Bytes().empty());
  buffer = "a block of the caller's";
  PdfDocument reused;
  EXPECT_TRUE(reused.Open(dir / u"合并 源.pdf", buffer));
  EXPECT_EQ(reused.Bytes(), good);
  EXPECT_EQ(buffer, "a block of the caller's");
  struct Case {
    std::u16string path;
    OpenFailure failure;
  } cases[] = {
      {dir / u"missing.pdf", OpenFailure::CannotOpen},
      {dir.path(), OpenFailure::CannotOpen},
      {dir / u"empty.pdf", OpenFailure::InvalidSize},
  };
  for (const Case& c : cases) {
    PdfDocument d;
    EXPECT_EQ(d.Open(c.path).failure, c.failure);
    PdfDocument withBuffer;
    std::string buffer = "left by an earlier source";
    EXPECT_EQ(withBuffer.Open(c.path, buffer).failure, c.failure);
  }
}

TEST(OpenTest, FilesOf4GiBAndMoreAreRefused) {
  // A 32-bit size cannot hold them: rather than read a wrong prefix, Open
  // refuses. The files are sparse, so nothing is written to disk.
  TempDir dir;
  for (std::uint64_t size : {kSourceSizeLimit, kSourceSizeLimit + 1, kSourceSizeLimit + 0x11}) {
    const std::u16string path = dir / u"huge.pdf";
    ASSERT_TRUE(platform::WriteWholeFile(path, pdftest::SimpleDocument(1)));
    std::error_code ec;
    std::filesystem::resize_file(std::filesystem::path(path), size, ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    PdfDocument doc;
    EXPECT_EQ(doc.Open(path).failure, OpenFailure::InvalidSize) << size;
    EXPECT_TRUE(doc.Bytes().empty());
  }
}

}  // namespace
