/*
 * Builds zip packages in memory, some with false or damaged fields, and checks which call refuses
 * them and with what status. Open is expected to turn away broken directories, encrypted entries
 * and claims past the size limits, while Read finds contents that do not match their declared size
 * or checksum. Read is tried only after Open has returned Ok.
 */
#include "ofd/zip_package.h"

#include <gtest/gtest.h>

#include "ofd/ofd_limits.h"
#include "support/zip_builder.h"

namespace {

TEST(ZipPackage, ReadsStoredAndDeflatedEntriesAndFindsNamesInAnyCase) {
  const std::string bytes = ZipBuilder()
                                .Add("Doc_0/Stored.xml", "stored bytes", false)
                                .Add("Doc_0/Deflated.xml", std::string(5000, 'x') + "end")
                                .Add("Doc_0/Res/", "", false)  // a folder record
                                .Build();
  ZipPackage zip;
  ASSERT_EQ(zip.Open(bytes), ZipStatus::Ok);
  // Three records were added, but the folder record is not listed as an entry.
  EXPECT_EQ(zip.entries().size(), 2u);
  std::string data;
  ASSERT_EQ(zip.Read("Doc_0/Stored.xml", data), ZipStatus::Ok);
  EXPECT_EQ(data, "stored bytes");
  // The same string is reused, so this also shows that Read replaces its contents and does not
  // append.
  ASSERT_EQ(zip.Read("DOC_0/deflated.XML", data), ZipStatus::Ok);
  EXPECT_EQ(data, std::string(5000, 'x') + "end");
  EXPECT_EQ(zip.Read("Doc_0/Other.xml", data), ZipStatus::Missing);
}

// When Open fails, `read` is not consulted; those rows just repeat the status of Open.
struct DamageCase {
  const char* name;
  ZipBuilderEntry entry;
  ZipStatus open;  // what Open says
  ZipStatus read;  // what reading the entry says, when Open succeeded
};

ZipBuilderEntry Entry(std::string data, bool deflate) {
  ZipBuilderEntry e;
  e.name = "a.xml";
  e.data = std::move(data);
  e.deflate = deflate;
  return e;
}

TEST(ZipPackage, DamagedAndHostileEntriesFailWithTheirReason) {
  std::vector<DamageCase> cases;
  {
    ZipBuilderEntry e = Entry("hello world", true);
    e.declaredCrc = 1;
    cases.push_back({"crc does not match", e, ZipStatus::Ok, ZipStatus::Damaged});
  }
  {
    ZipBuilderEntry e = Entry(std::string(1000, 'a'), true);
    e.declaredSize = 10;  // inflates to more than declared
    cases.push_back({"inflates past its size", e, ZipStatus::Ok, ZipStatus::Damaged});
  }
  {
    ZipBuilderEntry e = Entry("short", true);
    e.declaredSize = 100;
    cases.push_back({"inflates to less than its size", e, ZipStatus::Ok, ZipStatus::Damaged});
  }
  {
    ZipBuilderEntry e = Entry("secret", false);
    // Bit 0 of a zip entry's flags marks it as encrypted.
    e.flags = 1;
    cases.push_back({"encrypted", e, ZipStatus::Damaged, ZipStatus::Damaged});
  }
  {
    // A bomb: megabytes of zeros claimed from a few hundred bytes; refused
    // from the directory alone, before anything is inflated.
    ZipBuilderEntry e = Entry(std::string(1 << 20, '\0'), true);
    // 200 << 20 claims 209,715,200 bytes for an entry that really holds 1,048,576.
    e.declaredSize = std::int64_t{200} << 20;
    cases.push_back({"ratio past the bound", e, ZipStatus::TooLarge, ZipStatus::TooLarge});
  }
  {
    ZipBuilderEntry e = Entry(std::string(4 << 20, 'a'), true);
    e.declaredSize = static_cast<std::int64_t>(kMaxOfdEntryBytes + 1);
    cases.push_back({"entry past the size bound", e, ZipStatus::TooLarge, ZipStatus::TooLarge});
  }
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ZipBuilder().Add(c.entry).Build();
    ZipPackage zip;
    ASSERT_EQ(zip.Open(bytes), c.open);
    if (c.open != ZipStatus::Ok) continue;
    std::string data;
    EXPECT_EQ(zip.Read("a.xml", data), c.read);
    // A failed Read hands out nothing, even where inflating had already produced bytes, as when
    // 1000 bytes are declared as 10.
    EXPECT_TRUE(data.empty());
  }
}

TEST(ZipPackage, ASmallPackageCannotClaimMoreThanItsBudget) {
  // Each entry within the ratio bound, together far past what the package's
  // size allows; refused before anything is inflated.
  const std::string zeros(24 << 20, '\0');
  const std::string bytes = ZipBuilder().Add("a.png", zeros).Add("b.png", zeros).Add("c.png", zeros).Build();
  // The budget depends on the package's size, so the zeros must really have packed down for the
  // refusal to mean anything.
  ASSERT_LT(bytes.size(), std::size_t{1} << 20);
  ZipPackage zip;
  EXPECT_EQ(zip.Open(bytes), ZipStatus::TooLarge);
  const std::string two = ZipBuilder().Add("a.png", zeros).Add("b.png", zeros).Build();
  EXPECT_EQ(zip.Open(two), ZipStatus::Ok);
}

TEST(ZipPackage, CutOrCorruptDirectoriesAreDamaged) {
  const std::string whole = ZipBuilder().Add("a.xml", "<a/>").Add("b.xml", "<b/>").Build();
  // A zip's end record is 22 bytes long when it has no comment and closes the file, so `end` is
  // where it starts. The fields altered below are counted from there.
  const std::size_t end = whole.size() - 22;
  struct Cut {
    const char* name;
    std::string bytes;
  };
  std::string offsetPastEnd = whole;
  offsetPastEnd[end + 16] = '\x7F';  // the directory's offset beyond the end record
  std::string wrongCount = whole;
  // Byte 10 is the low byte of the little-endian total entry count, so the 2 stored there becomes
  // 3.
  wrongCount[end + 10] = 3;  // three entries claimed, two recorded
  const Cut cuts[] = {
      {"empty", ""},
      {"no end record", whole.substr(0, end)},
      {"directory offset past the end", offsetPastEnd},
      {"more entries than recorded", wrongCount},
      {"not a zip", std::string(100, 'P')},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    ZipPackage zip;
    EXPECT_EQ(zip.Open(c.bytes), ZipStatus::Damaged);
  }
}

}  // namespace
