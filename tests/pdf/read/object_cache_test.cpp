// The object cache is bounded in bytes: past its bound an answer is handed
// out but not kept, and the number is read again when asked again, with the
// same answer, even once the document's parse budget is spent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pdf/read/document.h"
#include "support/diagnostic_fixture.h"
#include "support/pdf_builder.h"

namespace {

using pdftest::PdfBuilder;
using ObjectCacheTest = DiagnosticTest;

bool SameValue(const PdfObject& a, const PdfObject& b) {
  if (a.kind != b.kind || a.number != b.number || a.text != b.text || a.refNum != b.refNum ||
      a.refGen != b.refGen || a.streamData != b.streamData || a.items.size() != b.items.size() ||
      a.entries.size() != b.entries.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!SameValue(a.items[i], b.items[i])) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i)
    if (a.entries[i].key != b.entries[i].key || !SameValue(a.entries[i].value, b.entries[i].value)) return false;
  return true;
}

// Bytes that differ from place to place, so that a wrong slice shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::string ManyValues(int count) {
  std::string body = "[";
  for (int i = 0; i < count; ++i) body += std::to_string(i) + " /n" + std::to_string(i) + " ";
  return body + "(end) 9 0 R]";
}

constexpr int kProbes = 400;
constexpr std::uint64_t kCacheBound = 64 * 1024;
constexpr std::int32_t kFirstProbe = 1000;

// Catalog 1; 2, a stream of a few MiB at a file offset; 6, an array inside
// object stream 5; 302, a small object inside object stream 300, whose
// compressed bytes alone outgrow the cache; the probes 1000 ... (small, each
// read once) tell when the parse budget is spent.
std::string CacheFile() {
  PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog >>");
  b.AddStream(2, "/Type /XObject", Pattern(std::size_t{4} << 20));
  b.AddObjectStream(5, {{6, ManyValues(2000)}, {7, "<< /Small true >>"}});
  std::string hex = "<";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : Pattern(kCacheBound * 2)) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  b.AddObjectStream(300, {{301, hex + ">"}, {302, "<< /InLargeStream true >>"}});
  for (int i = 0; i < kProbes; ++i) b.AddObject(kFirstProbe + i, "<< /Probe " + std::to_string(i) + " >>");
  return b.Build({.kind = pdftest::XrefOptions::Kind::Stream, .trailerExtra = "/Root 1 0 R"});
}

TEST_F(ObjectCacheTest, AnAnswerNotKeptIsReadAgainTheSameEvenPastTheParseBudget) {
  PdfDocument doc;
  doc.SetObjectCacheBound(kCacheBound);
  ASSERT_TRUE(doc.OpenFromBytes(CacheFile()));

  const PdfObject kept = doc.GetObject(7);
  ASSERT_EQ(kept.kind, PdfKind::Dictionary);
  EXPECT_TRUE(doc.IsCached(7));
  struct Row {
    std::int32_t num;
    std::int32_t notKept;  // the number whose answer outgrows the cache
    const char* what;
    PdfObject first;
  };
  Row rows[] = {{2, 2, "a stream at a file offset", {}},
                {6, 6, "an array inside an object stream", {}},
                {302, 300, "a small object inside an object stream not kept", {}}};
  for (Row& row : rows) {
    row.first = doc.GetObject(row.num);
    EXPECT_NE(row.first.kind, PdfKind::Null) << row.what;
    EXPECT_FALSE(doc.IsCached(row.notKept)) << row.what << ": kept beyond the cache's bound";
  }
  ASSERT_EQ(rows[0].first.streamData.size(), std::size_t{4} << 20);
  ASSERT_EQ(rows[1].first.items.size(), 4002u);

  // Every reading of a number not kept parses it again and counts against
  // the budget, until a number read for the first time is refused (Null).
  int probe = 0;
  for (; probe < kProbes; ++probe) {
    if (doc.GetObject(kFirstProbe + probe).kind == PdfKind::Null) break;
    for (const Row& row : rows) ASSERT_TRUE(SameValue(doc.GetObject(row.num), row.first)) << row.what;
  }
  ASSERT_LT(probe, kProbes) << "the parse budget was never spent";
  ASSERT_GT(probe, 1) << "spent before any re-reading";

  // Past the budget the answers not kept are still the same, for the
  // merger's reading too; the answers kept stay as they were, and a number
  // read for the first time now is Null.
  for (const Row& row : rows) {
    EXPECT_TRUE(SameValue(doc.GetObject(row.num), row.first)) << row.what;
    EXPECT_TRUE(SameValue(doc.TakeObjectForImport(row.num), row.first)) << row.what;
    EXPECT_FALSE(doc.IsCached(row.notKept)) << row.what;
  }
  EXPECT_TRUE(SameValue(doc.GetObject(7), kept));
  EXPECT_EQ(doc.GetObject(kFirstProbe).kind, PdfKind::Dictionary);
  EXPECT_EQ(doc.GetObject(kFirstProbe + probe + 1).kind, PdfKind::Null);
}

}  // namespace
