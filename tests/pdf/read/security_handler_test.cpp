// The standard security handler on files qpdf encrypted with an empty user
// password (scripts/make_encrypted_fixtures.sh). Objects are read here
// straight from the file bytes, so what is checked is the handler alone: the
// key it derives (against the key qpdf reports), and the clear text of the
// strings and streams it decrypts.
#include "pdf/read/security_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/read/stream_decode.h"
#include "pdf/read/document.h"
#include "pdf/read/lexer.h"
#include "pdf/read/parser.h"
#include "support/temp_dir.h"

namespace {

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
  }
  return hex;
}

// A fixture's bytes and cross-reference table, and its objects as stored.
struct RawFile {
  PdfDocument doc;

  explicit RawFile(const char* name) {
    // Whether or not the loader opens encrypted files itself, the table and
    // the trailer are loaded.
    doc.Open(TestDataPath(std::u16string(u"pdf/encrypted/") + std::u16string(name, name + strlen(name)) + u".pdf"));
  }

  // Object `num` parsed from its file offset, stream bytes as stored.
  PdfObject Object(std::int32_t num) {
    auto entry = doc.Xref().find(num);
    if (entry == doc.Xref().end() || entry->second.type != 1) return PdfObject();
    PdfLexer lexer(doc.Bytes().data() + entry->second.offset, doc.Bytes().size() - entry->second.offset);
    double n = 0;
    double g = 0;
    if (!lexer.ReadNumber(n) || !lexer.ReadNumber(g)) return PdfObject();
    lexer.SkipWhitespace();
    lexer.pos += 3;  // obj
    PdfObject object;
    if (!ParseObject(lexer, object)) return PdfObject();
    lexer.SkipWhitespace();
    if (object.kind == PdfKind::Dictionary && lexer.LookingAt("stream")) {
      lexer.pos += 6;
      if (lexer.Peek() == '\r') ++lexer.pos;
      if (lexer.Peek() == '\n') ++lexer.pos;
      const PdfDictEntry* length = DictFind(object, "Length");
      object.kind = PdfKind::Stream;
      object.streamData =
          doc.Bytes().Slice(entry->second.offset + lexer.pos, static_cast<std::size_t>(length->value.number));
    }
    return object;
  }

  PdfObject Encrypt() {
    const PdfDictEntry* e = DictFind(doc.Trailer(), "Encrypt");
    if (!e) return PdfObject();
    return e->value.kind == PdfKind::Reference ? Object(e->value.refNum) : e->value;
  }

  std::string FirstId() {
    const PdfDictEntry* id = DictFind(doc.Trailer(), "ID");
    return id && id->value.kind == PdfKind::Array && !id->value.items.empty() ? id->value.items[0].text : "";
  }

  PdfObject Resolved(const PdfObject& dictionary, const char* key) {
    const PdfDictEntry* e = DictFind(dictionary, key);
    if (!e) return PdfObject();
    return e->value.kind == PdfKind::Reference ? Object(e->value.refNum) : e->value;
  }

  std::int32_t RefNum(const PdfObject& dictionary, const char* key) {
    const PdfDictEntry* e = DictFind(dictionary, key);
    return e && e->value.kind == PdfKind::Reference ? e->value.refNum : 0;
  }
};

struct OpenCase {
  const char* file;
  const char* key;  // as qpdf --show-encryption-key prints it; empty for the random AES-256 keys
};

class SecurityHandlerFixtures : public ::testing::TestWithParam<OpenCase> {};

// Every page reaches its content stream and the first page its text note:
// both come out in clear text under their own object's key.
TEST_P(SecurityHandlerFixtures, DecryptsStringsAndStreamsOfThePages) {
  RawFile file(GetParam().file);
  SecurityHandler handler;
  ASSERT_TRUE(handler.Open(file.Encrypt(), file.FirstId()));
  if (*GetParam().key) {
    EXPECT_EQ(ToHex(handler.FileKey()), GetParam().key);
  }

  PdfObject catalog = file.Object(file.RefNum(file.doc.Trailer(), "Root"));
  PdfObject pages = file.Resolved(catalog, "Pages");
  const PdfDictEntry* kids = DictFind(pages, "Kids");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->value.items.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    PdfObject page = file.Object(kids->value.items[static_cast<std::size_t>(i)].refNum);
    const std::int32_t contentsNum = file.RefNum(page, "Contents");
    PdfObject contents = file.Object(contentsNum);
    ASSERT_EQ(contents.kind, PdfKind::Stream);
    handler.DecryptObject(contents, contentsNum, 0);
    const std::string text = DecodeStreamData(contents, nullptr);
    EXPECT_NE(text.find("(Page " + std::to_string(i + 1) + " secret) Tj"), std::string::npos)
        << GetParam().file << " page " << i + 1;
  }
  PdfObject first = file.Object(kids->value.items[0].refNum);
  const PdfDictEntry* annots = DictFind(first, "Annots");
  ASSERT_TRUE(annots);
  const std::int32_t noteNum = annots->value.items[0].refNum;
  PdfObject note = file.Object(noteNum);
  handler.DecryptObject(note, noteNum, 0);
  EXPECT_EQ(DictFind(note, "Contents")->value.text, "Note on page one") << GetParam().file;

  // The metadata stream: clear after decryption, or clear as stored when
  // /EncryptMetadata is false.
  const std::int32_t metadataNum = file.RefNum(catalog, "Metadata");
  PdfObject metadata = file.Object(metadataNum);
  handler.DecryptObject(metadata, metadataNum, 0);
  EXPECT_NE(DecodeStreamData(metadata, nullptr).find("<?xpacket begin="), std::string::npos) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    EmptyUserPassword, SecurityHandlerFixtures,
    ::testing::Values(OpenCase{"rc4_40", "0e7b66938a"},                                   // V 1 R 2
                      OpenCase{"rc4_128", "abe32231c5baae9679dc306bb3a7427d"},              // V 2 R 3
                      OpenCase{"rc4_128_v4", "abe32231c5baae9679dc306bb3a7427d"},           // V 4 /V2
                      OpenCase{"aes_128", "abe32231c5baae9679dc306bb3a7427d"},              // V 4 /AESV2
                      OpenCase{"aes_128_clear_metadata", "1108101ea597f1f35b9393c012b8e3fe"},
                      OpenCase{"aes_128_identity", "abe32231c5baae9679dc306bb3a7427d"},     // StmF/StrF /Identity
                      OpenCase{"aes_128_crypt_filter_identity", "abe32231c5baae9679dc306bb3a7427d"},
                      OpenCase{"aes_256_r5", ""},                                           // V 5 R 5
                      OpenCase{"aes_256", ""}),                                             // V 5 R 6
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.file); });

// A stream's own /Crypt filter of /Identity: its bytes stay, and the filter
// leaves /Filter and /DecodeParms so the rest of the chain still decodes.
TEST(SecurityHandler, StreamCryptFilterIdentityIsRemoved) {
  RawFile file("aes_128_crypt_filter_identity");
  SecurityHandler handler;
  ASSERT_TRUE(handler.Open(file.Encrypt(), file.FirstId()));
  PdfObject catalog = file.Object(file.RefNum(file.doc.Trailer(), "Root"));
  PdfObject pages = file.Resolved(catalog, "Pages");
  PdfObject page = file.Object(DictFind(pages, "Kids")->value.items[1].refNum);
  const std::int32_t num = file.RefNum(page, "Contents");
  PdfObject contents = file.Object(num);
  const std::string stored(contents.streamData.view());
  handler.DecryptObject(contents, num, 0);
  EXPECT_EQ(contents.streamData, stored);
  const PdfDictEntry* filter = DictFind(contents, "Filter");
  ASSERT_TRUE(filter);
  ASSERT_EQ(filter->value.kind, PdfKind::Array);
  ASSERT_EQ(filter->value.items.size(), 1u);
  EXPECT_EQ(filter->value.items[0].text, "FlateDecode");
  ASSERT_TRUE(DictFind(contents, "DecodeParms"));
  EXPECT_EQ(DictFind(contents, "DecodeParms")->value.items.size(), 1u);
}

// With object streams only the containers are stored encrypted; decrypting
// one gives the objects inside in clear text.
TEST(SecurityHandler, ObjectStreamsDecryptAsWholes) {
  for (const char* name : {"aes_128_objstm", "aes_256_objstm"}) {
    RawFile file(name);
    SecurityHandler handler;
    ASSERT_TRUE(handler.Open(file.Encrypt(), file.FirstId())) << name;
    std::int32_t container = 0;
    for (const auto& [num, entry] : file.doc.Xref()) {
      if (entry.type == 2) container = static_cast<std::int32_t>(entry.offset);
    }
    ASSERT_GT(container, 0) << name;
    PdfObject stream = file.Object(container);
    handler.DecryptObject(stream, container, 0);
    EXPECT_NE(DecodeStreamData(stream, nullptr).find("(Note on page one)"), std::string::npos) << name;
  }
}

// Files that need a password, or another handler: refused, nothing decrypted.
TEST(SecurityHandler, RefusesWhatTheEmptyPasswordCannotOpen) {
  for (const char* name : {"user_password", "user_password_rc4", "public_key"}) {
    RawFile file(name);
    PdfObject encrypt = file.Encrypt();
    ASSERT_EQ(encrypt.kind, PdfKind::Dictionary) << name;
    SecurityHandler handler;
    EXPECT_FALSE(handler.Open(encrypt, file.FirstId())) << name;
    EXPECT_FALSE(handler.IsOpen());
    PdfObject s;
    s.kind = PdfKind::String;
    s.text = "stored";
    handler.DecryptObject(s, 1, 0);
    EXPECT_EQ(s.text, "stored");
  }
}

// Damaged or unknown dictionaries, each one change away from aes_128 or
// rc4_128, which open.
TEST(SecurityHandler, RefusesBrokenOrUnknownDictionaries) {
  struct Case {
    const char* name;
    const char* file;
    const char* key;
    PdfObject value;  // Null: the entry is removed
  };
  PdfObject shortString;
  shortString.kind = PdfKind::String;
  shortString.text = "0123456789";
  PdfObject cf;
  {
    RawFile aes("aes_128");
    cf = DictFind(aes.Encrypt(), "CF")->value;
    DictFind(cf, "StdCF")->value.entries[1].value = MakeName("AESV9");
  }
  const Case cases[] = {
      {"no /U", "aes_128", "U", PdfObject()},
      {"short /U", "aes_128", "U", shortString},
      {"short /O", "rc4_128", "O", shortString},
      {"no /P", "rc4_128", "P", PdfObject()},
      {"unknown version", "aes_128", "V", MakeNumber(3)},
      {"unknown revision", "aes_128", "R", MakeNumber(7)},
      {"another handler", "aes_128", "Filter", MakeName("FooSecurity")},
      {"stream filter not defined", "aes_128", "StmF", MakeName("Missing")},
      {"unknown crypt method", "aes_128", "CF", cf},
      {"odd key length", "rc4_128", "Length", MakeNumber(41)},
      // Another permission value changes the key: /U no longer matches.
      {"key check fails", "rc4_128", "P", MakeNumber(-8)},
  };
  for (const Case& c : cases) {
    RawFile file(c.file);
    PdfObject encrypt = file.Encrypt();
    SecurityHandler control;
    ASSERT_TRUE(control.Open(encrypt, file.FirstId())) << c.name;
    if (c.value.kind == PdfKind::Null) {
      std::erase_if(encrypt.entries, [&c](const PdfDictEntry& e) { return e.key == c.key; });
    } else {
      DictSet(encrypt, c.key, c.value);
    }
    SecurityHandler handler;
    EXPECT_FALSE(handler.Open(encrypt, file.FirstId())) << c.name;
  }
  // The /ID takes part in the key: another one fails the check.
  RawFile file("rc4_128");
  SecurityHandler handler;
  EXPECT_FALSE(handler.Open(file.Encrypt(), "another id 12345"));
}

TEST(SecurityHandler, AesDataEdges) {
  RawFile file("aes_128");
  SecurityHandler handler;
  ASSERT_TRUE(handler.Open(file.Encrypt(), file.FirstId()));
  // Shorter than the IV: nothing readable.
  EXPECT_EQ(handler.Decrypt(SecurityHandler::Method::Aes, "short", 7, 0), "");
  // Just an IV: empty clear text.
  EXPECT_EQ(handler.Decrypt(SecurityHandler::Method::Aes, std::string(16, 'i'), 7, 0), "");
  // Identity passes bytes through, whatever they are.
  EXPECT_EQ(handler.Decrypt(SecurityHandler::Method::Identity, "as is", 7, 0), "as is");
}

}  // namespace
