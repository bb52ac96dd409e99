// Opening damaged files: each row takes a healthy document, damages it the
// way real files are damaged (said where the damage is applied), and checks
// how the table was obtained and that the objects come out right.
#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"
#include "support/pdf_builder.h"
#include "with_objects.h"

namespace {

using pdftest::PdfBuilder;
using pdftest::ReplaceFirst;
using pdftest::ReplaceLast;
using pdftest::SimpleDocument;
using pdftest::XrefOptions;
using Recovery = PdfDocument::Recovery;

// Works on a copy, so one healthy document serves many rows. The expectation catches a pattern
// that is not in the file; without it a row could pass on undamaged bytes. The last match is
// replaced because in an updated file the newest table and trailer stand at the end.
std::string Damaged(std::string bytes, std::string_view from, std::string_view to) {
  EXPECT_TRUE(ReplaceLast(bytes, from, to)) << from;
  return bytes;
}

// The line end before "xref" keeps the search from matching inside "startxref"; adding 1 steps
// over it to the x, which is the offset that startxref gives.
std::string TableOffset(const std::string& bytes) { return std::to_string(bytes.rfind("\nxref\n") + 1); }

// Keeps everything up to and including the last "startxref" (9 characters) and drops its number.
// In an updated file the earlier startxref with its number survives, which tempts a reader to fall
// back to the older table.
std::string WithoutStartxrefNumber(const std::string& bytes) {
  return bytes.substr(0, bytes.rfind("startxref") + 9) + "\n%%EOF\n";
}

// Samples the catalog, the page and the content stream, so a table that is right for just some of
// these objects does not pass. The document is not const because reading an object can fill the
// cache or set off a rebuild.
void ExpectSimpleObjects(PdfDocument& doc, const char* name) {
  EXPECT_EQ(DictFind(doc.GetObject(1), "Type")->value.text, "Catalog") << name;
  EXPECT_EQ(DictFind(doc.GetObject(3), "Type")->value.text, "Page") << name;
  EXPECT_EQ(doc.GetObject(4).streamData, "BT ET") << name;
}

// A table that could be read leniently reports no recovery and no reason. Otherwise the reason
// tells what made the scan necessary: 99999 lies past the end and counts as no startxref, while 3
// lies inside the file but leads to no table, which is a broken one.
TEST(DamagedOpenTest, TableFromTheFileOrFromTheScan) {
  const std::string good = SimpleDocument(3);
  const pdftest::UpdatedDocument up = pdftest::OneUpdate();
  struct Case {
    const char* name;
    std::string bytes;
    Recovery recovery;
    OpenFailure reason;
    // A std::function rather than a plain pointer, because the row for the broken Prev chain
    // captures the updated document to compare offsets.
    std::function<void(PdfDocument&, const char*)> check;
  } cases[] = {
      // The file's own table, read leniently.
      {"byte-order mark before the header, offsets from the header", "\xEF\xBB\xBF" + good, Recovery::None,
       OpenFailure::None, ExpectSimpleObjects},
      {"mail headers before the header", "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n\r\n" + good,
       Recovery::None, OpenFailure::None, ExpectSimpleObjects},
      // Damage: the trailer's first key lost its value.
      {"trailer key without a value", Damaged(good, "<< /Size", "<< /Broken /Size"), Recovery::None, OpenFailure::None,
       ExpectSimpleObjects},
      // Damage: a token no parser knows after the good entries.
      {"trailer with a bad token", Damaged(good, "/Root 1 0 R", "/Root 1 0 R /Junk )"), Recovery::None,
       OpenFailure::None, ExpectSimpleObjects},
      // Damage: the subsection of objects 1-8 claims 11 entries, or 5.
      {"subsection count too high", Damaged(good, "\n1 8\n", "\n1 11\n"), Recovery::None, OpenFailure::None,
       ExpectSimpleObjects},
      {"subsection count too low", Damaged(good, "\n1 8\n", "\n1 5\n"), Recovery::None, OpenFailure::None,
       ExpectSimpleObjects},
      {"junk line among the entries", Damaged(good, "\n1 8\n", "\n1 8\nthis line is junk\n"), Recovery::None,
       OpenFailure::None, ExpectSimpleObjects},
      // Rebuilt by scan when the table cannot be reached.
      {"startxref missing", Damaged(good, "startxref", "          "), Recovery::Rebuilt, OpenFailure::NoStartxref,
       ExpectSimpleObjects},
      {"last startxref without a number", WithoutStartxrefNumber(good), Recovery::Rebuilt, OpenFailure::NoStartxref,
       ExpectSimpleObjects},
      {"startxref past the end",
       Damaged(good, "startxref\n" + TableOffset(good), "startxref\n99999"), Recovery::Rebuilt,
       OpenFailure::NoStartxref, ExpectSimpleObjects},
      {"startxref at junk", Damaged(good, "startxref\n" + TableOffset(good), "startxref\n3"),
       Recovery::Rebuilt, OpenFailure::BrokenXref, ExpectSimpleObjects},
      {"no header in the first 1024 bytes, objects and a catalog further on", std::string(1100, '#') + good,
       Recovery::Rebuilt, OpenFailure::NotPdf, ExpectSimpleObjects},
      // Incremental updates: the newest content must survive every damage.
      {"newest table overwritten", Damaged(up.bytes, "xref\n4 1\n", "xr@@ junk"), Recovery::Rebuilt,
       OpenFailure::BrokenXref, [](PdfDocument& doc, const char* name) {
         // Object 4 is in the file twice, and the scan has to settle on the later definition.
         // Getting the old content back would mean the update was lost.
         EXPECT_EQ(doc.GetObject(4).streamData, "new") << name;
         EXPECT_NE(DictFind(doc.Trailer(), "Root"), nullptr) << name << ": the last trailer with a /Root";
       }},
      {"last startxref lost its number, an earlier one has one", WithoutStartxrefNumber(up.bytes),
       Recovery::Rebuilt, OpenFailure::NoStartxref,
       [](PdfDocument& doc, const char* name) { EXPECT_EQ(doc.GetObject(4).streamData, "new") << name; }},
      {"update cut off before its table", up.bytes.substr(0, static_cast<std::size_t>(up.newTable)),
       Recovery::Rebuilt, OpenFailure::NoStartxref,
       [](PdfDocument& doc, const char* name) { EXPECT_EQ(doc.GetObject(4).streamData, "new") << name; }},
      // Damage: the update's Prev points past the end; its own section stays.
      {"broken Prev chain", Damaged(up.bytes, "/Prev " + std::to_string(up.baseTable), "/Prev 99999"),
       Recovery::ChainPatched, OpenFailure::BrokenXref, [&up](PdfDocument& doc, const char* name) {
         EXPECT_EQ(doc.GetObject(4).streamData, "new") << name;
         // The section that did load keeps its entries; the scan just fills in what the
         // unreachable older section would have given, such as object 1 below.
         EXPECT_EQ(doc.Xref().at(4).offset, up.newFour) << name << ": the loaded section's entry";
         EXPECT_EQ(DictFind(doc.GetObject(1), "Type")->value.text, "Catalog") << name << ": added by the scan";
       }},
  };
  for (const Case& c : cases) {
    PdfDocument doc;
    const OpenResult opened = doc.OpenFromBytes(c.bytes);
    // Fatal, since the checks below need an open document; it ends the whole test, so the rows
    // after a failing one are not run.
    ASSERT_TRUE(opened) << c.name << ": " << Utf16ToUtf8(FailureText(opened.failure));
    EXPECT_EQ(doc.TableRecovery(), c.recovery) << c.name;
    EXPECT_EQ(doc.RecoveryReason(), c.reason) << c.name;
    c.check(doc, c.name);
    // Has to come after the check, because an entry is compared with the object's header when the
    // object is read, not while opening. Zero means that no entry led to a wrong header.
    EXPECT_EQ(doc.HeaderMismatchObject(), 0) << c.name;
  }
}

// Here the table itself parses, so opening succeeds and the damage shows when an object is first
// read. That read must trigger the rebuild and still return the right object.
TEST(DamagedOpenTest, EntriesPointingAtTheWrongHeaderRebuildOnce) {
  const std::string good = SimpleDocument(3);
  // The position just behind the header line, where the first row inserts "% inserted" and a line
  // end, 11 bytes in all. That is the 11 added to startxref; the entries keep their old offsets
  // and so point 11 bytes too early.
  const std::size_t firstLineEnd = good.find('\n') + 1;
  // The healthy file is opened once to learn the true offsets of objects 1 and 3, so the rows hold
  // no offsets written by hand.
  PdfDocument probe;
  ASSERT_TRUE(probe.OpenFromBytes(good));
  const XrefEntry one = probe.Xref().at(1);
  const XrefEntry three = probe.Xref().at(3);
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t first;  // the object asked for first
  } cases[] = {
      // Damage: a line inserted after the header moves every object (the
      // startxref is corrected to find the moved table).
      {"bytes inserted after the header",
       Damaged(good.substr(0, firstLineEnd) + "% inserted\n" + good.substr(firstLineEnd),
               "startxref\n" + TableOffset(good),
               "startxref\n" + std::to_string(std::stoll(TableOffset(good)) + 11)),
       1},
      // Damage: the entries of objects 1 and 3 swapped.
      {"two entries swapped",
       [&] {
         std::string b = good;
         char a[32];
         char c[32];
         // The fixed layout of a classic entry: ten digits of offset, five of generation, then n.
         // An offset of 9 becomes "0000000009 00000 n".
         std::snprintf(a, sizeof a, "%010lld 00000 n", static_cast<long long>(one.offset));
         std::snprintf(c, sizeof c, "%010lld 00000 n", static_cast<long long>(three.offset));
         // The placeholder is needed because after writing c over a directly, c would stand in the
         // table twice and the next replacement would hit the wrong one. Both entries are equally
         // long, so the table stays where startxref says.
         EXPECT_TRUE(ReplaceFirst(b, a, "SWAP-ONE"));
         EXPECT_TRUE(ReplaceFirst(b, c, a));
         EXPECT_TRUE(ReplaceFirst(b, "SWAP-ONE", c));
         return b;
       }(),
       3},
  };
  for (const Case& c : cases) {
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(c.bytes)) << c.name;
    // Must be asked before the first GetObject, as that call finds the mismatch.
    EXPECT_EQ(doc.TableRecovery(), Recovery::None) << c.name << ": the table loads; its entries are wrong";
    EXPECT_EQ(DictFind(doc.GetObject(c.first), "Type")->value.text, c.first == 1 ? "Catalog" : "Page") << c.name;
    // The number kept is that of the object whose reading exposed the damage, which is why each
    // row says what is asked for first.
    EXPECT_EQ(doc.HeaderMismatchObject(), c.first) << c.name;
    ExpectSimpleObjects(doc, c.name);
  }

  // A table given as it is gets the same check; the rebuilt table's entries
  // match their headers, so one rebuild settles it.
  PdfDocument doc = WithObjects(good, {{1, three}});
  // The given table has a single entry, sending object 1 to the header of object 3. The catalog
  // can therefore come from nowhere but the rebuilt table.
  EXPECT_EQ(DictFind(doc.GetObject(1), "Type")->value.text, "Catalog");
  EXPECT_EQ(doc.HeaderMismatchObject(), 1);
  ExpectSimpleObjects(doc, "given table");
  // Reading three more objects leaves the recorded number as it was.
  EXPECT_EQ(doc.HeaderMismatchObject(), 1);
}

// A rebuild must not become a way around the refusal: whichever way the trailer or cross-reference
// stream is found, its /Encrypt entry has to count.
TEST(DamagedOpenTest, EncryptedFilesStayRefusedAfterARebuild) {
  const std::string encrypted =
      SimpleDocument(2, {XrefOptions::Kind::Classic, "/Encrypt << /Filter /Standard >>"});
  XrefOptions stream;
  stream.kind = XrefOptions::Kind::Stream;
  stream.trailerExtra = "/Encrypt 9 0 R";
  const std::string encryptedStream = SimpleDocument(2, stream);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"intact", encrypted},
      {"startxref lost: the trailer is found by the scan", WithoutStartxrefNumber(encrypted)},
      {"startxref lost: the cross-reference stream is found by the scan", WithoutStartxrefNumber(encryptedStream)},
      {"no header: the trailer is found by the scan", std::string(1100, '#') + encrypted},
  };
  for (const Case& c : cases) {
    PdfDocument doc;
    // The /Encrypt dictionary of the classic file holds nothing but /Filter, so there is no
    // password data to check, and the plain Encrypted failure is expected instead of
    // NeedsPassword.
    EXPECT_EQ(doc.OpenFromBytes(c.bytes).failure, OpenFailure::Encrypted) << c.name;
    EXPECT_TRUE(doc.RefusedAsEncrypted()) << c.name;
  }

  // The header check's rebuild meets the encrypted trailer: nothing more is
  // read from the file.
  PdfDocument probe;
  // The result is ignored on purpose: opening is refused, but the table stays loaded and still
  // gives the offset of object 3.
  probe.OpenFromBytes(encrypted);
  PdfDocument doc = WithObjects(encrypted, {{1, probe.Xref().at(3)}});
  // Entry 1 leads to the header of object 3, so this read starts the rebuild, which comes upon
  // /Encrypt and ends with Null.
  EXPECT_EQ(doc.GetObject(1).kind, PdfKind::Null);
  EXPECT_TRUE(doc.RefusedAsEncrypted());
  // Object 3 has an intact header in the file, yet once the document is refused it is not handed
  // out either.
  EXPECT_EQ(doc.GetObject(3).kind, PdfKind::Null);
}

TEST(DamagedOpenTest, ObjectStreamOffsetsOrFirstThatDisagreeGiveWayToTheStoredOrder) {
  // In the stream's data the first object takes 41 bytes and the second 17, each followed by a
  // separator, so they start at 0, 42 and 60. The header "2 0 4 42 6 60 " is 14 characters long,
  // hence /First 14.
  const std::vector<std::pair<int, std::string>> objects = {
      {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"}, {4, "<< /Type /Page >>"}, {6, "(six)"}};
  struct Case {
    const char* name;
    std::string from;  // the header as written
    // Each replacement is as long as the text it replaces, so the stream's length and the file's
    // offsets stay right and the damaged field is the sole fault. With offsets three late, object
    // 2 would start at its /Type, behind the "<< "; with /First 11 it would start at the header's
    // last "60 ".
    std::string to;    // damaged
  } cases[] = {
      {"intact", "", ""},
      {"every offset three bytes late", "2 0 4 42 6 60 ", "2 3 4 45 6 63 "},
      {"every offset zero", "2 0 4 42 6 60 ", "2 0 4 00 6 00 "},
      // The header itself says where the objects start.
      {"/First three bytes short", "/First 14", "/First 11"},
      {"/First two bytes past", "/First 14", "/First 16"},
  };
  for (const Case& c : cases) {
    PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The damage is applied to the built file, so the header has to stand there as plain text for
    // ReplaceFirst to find it.
    b.AddObjectStream(10, objects, false);
    std::string bytes = b.Build({XrefOptions::Kind::Stream, "/Root 1 0 R"});
    if (!c.from.empty()) {
      ASSERT_TRUE(ReplaceFirst(bytes, c.from, c.to)) << c.name;
    }
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(bytes)) << c.name;
    auto type = [&doc](int num) {
      // Kept in a local because DictFind returns a pointer into the object, which must outlive its
      // use below.
      const PdfObject object = doc.GetObject(num);
      const PdfDictEntry* e = DictFind(object, "Type");
      // A lost object gives "(none)", so the row fails with its name instead of reading through a
      // null pointer.
      return e ? e->value.text : std::string("(none)");
    };
    EXPECT_EQ(type(2), "Pages") << c.name;
    EXPECT_EQ(type(4), "Page") << c.name;
    // The last object shows the shift best: with all offsets zero it would otherwise come out as
    // the first one.
    EXPECT_EQ(doc.GetObject(6).text, "six") << c.name;
  }
}

// A keyword with two letters swapped or one changed still opens its object
// (the table says where it is); a word further off does not.
TEST(DamagedOpenTest, MisspeltKeywordsAtTheTablesOffsets) {
  // The search texts are chosen to hit one place: "4 0 obj" does not match the page's "4 0 R", and
  // "stream" together with the data behind it does not match "endstream".
  struct Case {
    const char* name;
    std::string from, to;
    bool readable;
  } cases[] = {
      {"obj swapped", "4 0 obj", "4 0 ojb", true},
      {"obj with a changed letter", "4 0 obj", "4 0 obk", true},
      {"stream swapped", "stream\nq Q", "straem\nq Q", true},
      {"obj two letters off", "4 0 obj", "4 0 oxx", false},
      {"obj longer", "4 0 obj", "4 0 objx", false},
  };
  for (const Case& c : cases) {
    PdfBuilder b;
    b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    b.AddStream(4, "", "q Q");
    std::string bytes = b.Build({XrefOptions::Kind::Classic, "/Root 1 0 R"});
    ASSERT_TRUE(ReplaceFirst(bytes, c.from, c.to)) << c.name;
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(bytes)) << c.name;
    const PdfObject content = doc.GetObject(4);
    // One comparison serves both outcomes: an unreadable row passes whether the object comes back
    // as something else or as a stream with other data.
    EXPECT_EQ(content.kind == PdfKind::Stream && content.streamData == "q Q", c.readable) << c.name;
  }
}

// A scan that finds nothing usable must not hide why opening failed at first. Objects alone are
// not enough without a catalog, and a startxref of 9 leads to the line just behind the nine-byte
// header, so it is reported as a broken table. The twenty-digit number does not fit 64 bits and
// counts as no startxref.
TEST(DamagedOpenTest, NothingToScanKeepsTheFailure) {
  struct Case {
    const char* name;
    std::string bytes;
    OpenFailure failure;
  } cases[] = {
      {"neither a header nor objects", "just some text, long enough", OpenFailure::NotPdf},
      {"objects but no catalog and no header", "12 0 obj (a) endobj 13 0 obj (b) endobj", OpenFailure::NotPdf},
      {"header beyond the first 1024 bytes, nothing else", std::string(1100, ' ') + "%PDF-1.4\n", OpenFailure::NotPdf},
      {"no startxref, nothing to scan", "%PDF-1.4\nnothing here\n", OpenFailure::NoStartxref},
      {"startxref at junk, nothing to scan", "%PDF-1.4\njunk junk\nstartxref\n9\n%%EOF\n", OpenFailure::BrokenXref},
      {"junk before the header and the largest startxref", " %PDF-1.4\nstartxref\n99999999999999999999\n",
       OpenFailure::NoStartxref},
  };
  for (const Case& c : cases) {
    PdfDocument doc;
    EXPECT_EQ(doc.OpenFromBytes(c.bytes).failure, c.failure) << c.name;
  }
}

}  // namespace
