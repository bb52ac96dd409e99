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
    const OpenFailure expected =
        std::u16string(name) == u"public_key" ? OpenFailure::PublicKey : OpenFailure::NeedsPassword;
    EXPECT_EQ(doc.OpenFromBytes(bytes).failure, expected);
  }
}

TEST(Decryption, RefusedFilesSayWhy) {
  struct Case {
    const char16_t* name;
    OpenFailure failure;
  };
  for (const Case& c : {Case{u"user_password", OpenFailure::NeedsPassword},
                        Case{u"user_password_rc4", OpenFailure::NeedsPassword},
                        Case{u"public_key", OpenFailure::PublicKey}}) {
    PdfDocument doc;
    EXPECT_EQ(doc.Open(Fixture(c.name)).failure, c.failure) << Utf16ToUtf8(c.name);
    EXPECT_EQ(doc.EncryptionRefusal(), c.failure);
    EXPECT_FALSE(doc.Xref().empty()) << "the table stays loaded";
  }
  // A certificate file is never unlocked, whatever is typed.
  PdfDocument doc;
  doc.Open(Fixture(u"public_key"));
  EXPECT_FALSE(doc.Unlock(u"secret"));
  EXPECT_TRUE(doc.RefusedAsEncrypted());
}

// Files that need a password, in every revision: the user and the owner
// password both open them, and they read like the file before encryption;
// a wrong or an empty password leaves them refused. The Chinese passwords
// are stored normalised in UTF-8 on R6, as UTF-8 bytes on R4.
TEST(Decryption, PasswordsOpenLockedFiles) {
  PdfDocument original;
  ASSERT_TRUE(original.Open(Fixture(u"source")));
  const FirstPage clear = ReadFirstPage(original);
  struct Case {
    const char16_t* file;
    const char16_t* password;
    bool opens;
  };
  const Case cases[] = {
      {u"locked_rc4_40", u"user-pw", true},       {u"locked_rc4_40", u"owner-pw", true},
      {u"locked_rc4_128", u"user-pw", true},      {u"locked_rc4_128", u"owner-pw", true},
      {u"locked_aes_128", u"user-pw", true},      {u"locked_aes_128", u"owner-pw", true},
      {u"locked_aes_256_r5", u"user-pw", true},   {u"locked_aes_256_r5", u"owner-pw", true},
      {u"locked_aes_256", u"user-pw", true},      {u"locked_aes_256", u"owner-pw", true},
      {u"locked_aes_256_cjk", u"用户密码", true}, {u"locked_aes_256_cjk", u"所有者", true},
      {u"locked_aes_128_cjk", u"用户密码", true}, {u"locked_aes_128_cjk", u"所有者", true},
      // Wrong, empty, and close but not equal.
      {u"locked_rc4_40", u"wrong", false},        {u"locked_rc4_128", u"", false},
      {u"locked_aes_128", u"user-pw ", false},    {u"locked_aes_256_r5", u"User-pw", false},
      {u"locked_aes_256", u"", false},            {u"locked_aes_256_cjk", u"用户", false},
      {u"locked_aes_128_cjk", u"owner-pw", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.file) + " with \"" + Utf16ToUtf8(c.password) + "\"");
    PdfDocument doc;
    ASSERT_EQ(doc.Open(Fixture(c.file)).failure, OpenFailure::NeedsPassword);
    ASSERT_EQ(doc.Unlock(c.password), c.opens);
    if (!c.opens) {
      EXPECT_EQ(doc.EncryptionRefusal(), OpenFailure::NeedsPassword);
      // The file stays unlockable with the right one.
      EXPECT_TRUE(doc.Unlock(std::u16string(c.file).find(u"cjk") != std::u16string::npos ? u"用户密码" : u"user-pw"));
      continue;
    }
    EXPECT_FALSE(doc.RefusedAsEncrypted());
    FirstPage page = ReadFirstPage(doc);
    EXPECT_EQ(page.note, clear.note);
    EXPECT_EQ(page.content, clear.content);
    for (const auto& [num, entry] : doc.Xref()) EXPECT_NE(doc.GetObject(num).kind, PdfKind::Null) << num;
  }
}

// An AES-256 password is compared as prepared: a full-width spelling, or
// one with a character that stands for nothing, opens the file too; the
// older revisions take the bytes as typed.
TEST(Decryption, AesPasswordsAreNormalisedFirst) {
  for (const char16_t* typed : {u"\uFF55ser-pw", u"user-\u200Bpw", u"user\u00AD-pw"}) {
    PdfDocument doc;
    ASSERT_EQ(doc.Open(Fixture(u"locked_aes_256")).failure, OpenFailure::NeedsPassword);
    EXPECT_TRUE(doc.Unlock(typed)) << Utf16ToUtf8(typed);
  }
  PdfDocument older;
  ASSERT_EQ(older.Open(Fixture(u"locked_aes_128")).failure, OpenFailure::NeedsPassword);
  EXPECT_FALSE(older.Unlock(u"\uFF55ser-pw"));
}

}  // namespace
