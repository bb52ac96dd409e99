// Encrypted files through the document: Open sets the security handler up,
// every object read afterwards comes out decrypted (objects inside object
// streams through their container), and what the format leaves unencrypted
// (the /Encrypt dictionary, cross-reference streams) is read as stored.
#include "pdf/read/document.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "pdf/read/stream_decode.h"
#include "support/temp_dir.h"

namespace {

std::u16string Fixture(const char16_t* name) {
  return TestDataPath(u"pdf/encrypted/" + std::u16string(name) + u".pdf");
}

// The text note of the first page and the first page's content, decoded.
struct FirstPage {
  std::string note;
  std::string content;
};

FirstPage ReadFirstPage(PdfDocument& doc) {
  FirstPage page;
  PdfObject catalog = doc.ResolveDeep(DictFind(doc.Trailer(), "Root")->value, 0);
  PdfObject pages = doc.ResolveDeep(DictFind(catalog, "Pages")->value, 0);
  PdfObject first = doc.ResolveDeep(DictFind(pages, "Kids")->value.items[0], 0);
  PdfObject note = doc.ResolveDeep(DictFind(first, "Annots")->value.items[0], 0);
  if (const PdfDictEntry* contents = DictFind(note, "Contents")) page.note = contents->value.text;
  page.content = DecodeStreamData(doc.ResolveDeep(DictFind(first, "Contents")->value, 0), &doc);
  return page;
}

TEST(Decryption, EveryRevisionOpensAndReadsClear) {
  for (const char16_t* name :
       {u"rc4_40", u"rc4_128", u"rc4_128_v4", u"aes_128", u"aes_128_objstm", u"aes_128_clear_metadata",
        u"aes_128_identity", u"aes_128_crypt_filter_identity", u"aes_256_r5", u"aes_256", u"aes_256_objstm"}) {
    PdfDocument doc;
    ASSERT_TRUE(doc.Open(Fixture(name))) << Utf16ToUtf8(name);
    FirstPage page = ReadFirstPage(doc);
    EXPECT_EQ(page.note, "Note on page one");
    EXPECT_NE(page.content.find("(Page 1 secret) Tj"), std::string::npos);
    // Every object resolves: nothing decrypted into garbage that no longer parses.
    for (const auto& [num, entry] : doc.Xref()) EXPECT_NE(doc.GetObject(num).kind, PdfKind::Null) << num;
  }
}

TEST(Decryption, TheEncryptDictionaryAndCrossReferenceStreamsStayAsStored) {
  PdfDocument doc;
  ASSERT_TRUE(doc.Open(Fixture(u"aes_256_objstm")));
  const PdfDictEntry* encrypt = DictFind(doc.Trailer(), "Encrypt");
  ASSERT_TRUE(encrypt);
  ASSERT_EQ(encrypt->value.kind, PdfKind::Reference);
  PdfObject dictionary = doc.GetObject(encrypt->value.refNum);
  // /U and /O are 48 bytes each as written; decrypting them would have cut
  // them to 32 (AES strips the IV and a padding).
  EXPECT_EQ(DictFind(dictionary, "U")->value.text.size(), 48u);
  EXPECT_EQ(DictFind(dictionary, "O")->value.text.size(), 48u);
  std::int32_t xrefStreams = 0;
  for (const auto& [num, entry] : doc.Xref()) {
    PdfObject object = doc.GetObject(num);
    const PdfDictEntry* type = DictFind(object, "Type");
    if (object.kind == PdfKind::Stream && type && type->value.text == "XRef") {
      ++xrefStreams;
      EXPECT_FALSE(DecodeStreamData(object, &doc).empty());
    }
  }
  EXPECT_EQ(xrefStreams, 1);
}

// A damaged table hides nothing of the encryption: the rebuild's scan finds
// the trailer with /Encrypt, and the file still opens and reads clear.
TEST(Decryption, ARebuiltFileIsDecryptedToo) {
  for (const char16_t* name : {u"rc4_128", u"aes_128", u"aes_256"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    std::string bytes = ReadFileBytes(Fixture(name));
    const std::size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::string::npos, "startxref\nnot-a-number\n%%EOF\n");  // damage: no usable offset
    PdfDocument doc;
    ASSERT_TRUE(doc.OpenFromBytes(bytes));
    FirstPage page = ReadFirstPage(doc);
    EXPECT_EQ(page.note, "Note on page one");
    EXPECT_NE(page.content.find("(Page 1 secret) Tj"), std::string::npos);
  }
  for (const char16_t* name : {u"user_password", u"public_key"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    std::string bytes = ReadFileBytes(Fixture(name));
    bytes.replace(bytes.rfind("startxref"), std::string::npos, "startxref\nnot-a-number\n%%EOF\n");
    PdfDocument doc;
    EXPECT_EQ(doc.OpenFromBytes(bytes).failure, OpenFailure::Encrypted);
  }
}

TEST(Decryption, RefusedFilesSayWhy) {
  for (const char16_t* name : {u"user_password", u"user_password_rc4", u"public_key"}) {
    PdfDocument doc;
    EXPECT_EQ(doc.Open(Fixture(name)).failure, OpenFailure::Encrypted);
    EXPECT_FALSE(doc.Xref().empty()) << "the table stays loaded";
  }
}

}  // namespace
