// The protected copy read back by the program's own reader: it needs the
// password, opens with it, and every object comes back as in the original.
// (qpdf, mutool and pdftoppm check protected outputs in cli_e2e.)
#include "pdf/merge/protected_copy.h"

#include <gtest/gtest.h>

#include "support/env.h"

#include "base/text.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

// Every object of `doc` but the /Encrypt dictionary, as text (streams with
// their data), by number.
std::map<std::int32_t, std::string> ObjectTexts(PdfDocument& doc) {
  std::int32_t encrypt = 0;
  if (const PdfDictEntry* e = DictFind(doc.Trailer(), "Encrypt"); e && e->value.kind == PdfKind::Reference) {
    encrypt = e->value.refNum;
  }
  std::map<std::int32_t, std::string> texts;
  for (const auto& [num, entry] : doc.Xref()) {
    if (num == encrypt) continue;
    PdfObject value = doc.GetObject(num);
    if (value.kind == PdfKind::Stream) {
      // The copy writes /Length directly; the data must be the same.
      std::erase_if(value.entries, [](const PdfDictEntry& e) { return e.key == "Length"; });
    }
    std::string text;
    SerializePdfValue(text, value);
    texts[num] = text;
  }
  return texts;
}

TEST(ProtectedCopy, NeedsItsPasswordAndReadsLikeTheOriginal) {
  TempDir dir;
  for (const char16_t* name : {u"pdf/encrypted/source.pdf", u"pdf/objstm.pdf", u"pdf/toc_form.pdf"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    const std::u16string source = TestDataPath(name);
    const std::u16string copy = dir / u"copy.pdf";
    platform::RemoveFile(copy);
    ASSERT_TRUE(WriteProtectedCopy(source, copy, u"打开 pw"));
    PdfDocument original;
    ASSERT_TRUE(original.Open(source));
    PdfDocument locked;
    ASSERT_EQ(locked.Open(copy).failure, OpenFailure::NeedsPassword);
    EXPECT_FALSE(locked.Unlock(u"打开"));
    ASSERT_TRUE(locked.Unlock(u"打开 pw"));
    std::map<std::int32_t, std::string> want = ObjectTexts(original);
    // Object and cross-reference streams are not copied; what they held is.
    std::erase_if(want, [&original](const auto& item) {
      PdfObject value = original.GetObject(item.first);
      const PdfDictEntry* type = DictFind(value, "Type");
      return value.kind == PdfKind::Stream && type && (type->value.text == "ObjStm" || type->value.text == "XRef");
    });
    EXPECT_EQ(ObjectTexts(locked), want);
    // The password is nowhere in the file, not even as bytes. (Its whole
    // UTF-8 form: a two-byte piece of it turns up in random ciphertext.)
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(copy, bytes), platform::ReadStatus::Ok);
    EXPECT_EQ(bytes.find("打开 pw"), std::string::npos);
  }
}

TEST(ProtectedCopy, RefusesWhatItCannotDo) {
  TempDir dir;
  const std::u16string source = TestDataPath(u"pdf/encrypted/source.pdf");
  EXPECT_FALSE(WriteProtectedCopy(source, dir / u"a.pdf", u"")) << "no password";
  EXPECT_FALSE(platform::PathExists(dir / u"a.pdf"));
  EXPECT_FALSE(WriteProtectedCopy(dir / u"missing.pdf", dir / u"b.pdf", u"pw"));
  EXPECT_FALSE(platform::PathExists(dir / u"b.pdf"));
  ASSERT_TRUE(platform::WriteWholeFile(dir / u"taken.pdf", "x"));
  EXPECT_FALSE(WriteProtectedCopy(source, dir / u"taken.pdf", u"pw")) << "never over an existing file";
  std::string bytes;
  platform::ReadWholeFile(dir / u"taken.pdf", bytes);
  EXPECT_EQ(bytes, "x");
}

}  // namespace
