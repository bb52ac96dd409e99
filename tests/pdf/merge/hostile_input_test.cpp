// Files shaped to cost far more than their size: shared page-tree nodes,
// inherited values copied into every page, cross-reference streams that claim
// more rows than the file can hold, objects of millions of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#ifdef __linux__
#include <malloc.h>
#endif
#include <string>

#include "support/diagnostic_fixture.h"

#include "base/text.h"
#include "merge_test_util.h"
#include "pdf/log/diagnostic_log.h"
#include "pdf/merge/merge_pdf_files.h"
#include "pdf/merge/page_collection.h"
#include "pdf/read/limits.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

class HostileInputTest : public DiagnosticTest {
 protected:
  PdfDocument doc;
  PdfMerger state;
};

TEST_F(HostileInputTest, ANodeMetAgainIsSkippedOnceAndNamedInOneLine) {
  // 40 levels, each listing the next twice, over one leaf: 2^40 pages unchecked.
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  for (int i = 2; i < 42; ++i) {
    const std::string next = std::to_string(i + 1) + " 0 R ";
    b.AddObject(i, "<< /Type /Pages /Kids [" + next + next + "] >>");
  }
  b.AddObject(42, "<< /Type /Page >>");
  ASSERT_TRUE(doc.OpenFromBytes(mergetest::BuildWithRoot(b)));
  ASSERT_TRUE(CollectSourcePages(state, doc, u"dag.pdf"));
  // The last node lists its page twice: two pages; the 39 nodes above it are met twice.
  EXPECT_EQ(state.pageRefs.size(), 2u);
  EXPECT_EQ(DiagnosticLog::Copy(),
            std::vector<std::u16string>{u"[PdfMerger] 页面树中重复出现的节点已跳过: dag.pdf (39 次)\n"});
}

TEST_F(HostileInputTest, ASharedKidsArrayIsWalkedOnce) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
  b.AddObject(3, "<< /Type /Pages /Kids 9 0 R >>");
  b.AddObject(4, "<< /Type /Pages /Kids 9 0 R >>");
  b.AddObject(9, "[5 0 R 6 0 R]");
  b.AddObject(5, "<< /Type /Page >>");
  b.AddObject(6, "<< /Type /Page >>");
  ASSERT_TRUE(doc.OpenFromBytes(mergetest::BuildWithRoot(b)));
  ASSERT_TRUE(CollectSourcePages(state, doc, u"kids.pdf"));
  EXPECT_EQ(state.pageRefs.size(), 2u);
}

// The text of the value of `key` in the imported page `page` (a reference).
std::string EntryText(const PdfMerger& state, const PdfObject& page, const char* key) {
  const PdfObject& object = state.objects[static_cast<std::size_t>(page.refNum - kFirstImportedObject)];
  const PdfDictEntry* e = DictFind(object, key);
  return e ? mergetest::Text(e->value) : "(none)";
}

TEST_F(HostileInputTest, ALargeInheritedValueIsImportedOnceAndSharedASmallOneCopied) {
  const std::string large = "<< /Blob <" + std::string(2 * kSharedInheritedValueBytes, '0') + "> >>";
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 10 10] /Resources " + large + " >>");
  for (int i = 3; i <= 5; ++i) b.AddObject(i, "<< /Type /Page >>");
  ASSERT_TRUE(doc.OpenFromBytes(mergetest::BuildWithRoot(b)));
  ASSERT_TRUE(CollectSourcePages(state, doc, u"inherit.pdf"));
  ASSERT_EQ(state.pageRefs.size(), 3u);
  const std::string first = EntryText(state, state.pageRefs[0], "Resources");
  ASSERT_EQ(first.find(" 0 R"), first.size() - 4) << "a reference, not a copy";
  for (const PdfObject& page : state.pageRefs) {
    EXPECT_EQ(EntryText(state, page, "Resources"), first);
    EXPECT_EQ(EntryText(state, page, "MediaBox"), "[0 0 10 10]") << "small values stay direct";
  }
  const PdfObject node = doc.GetObject(2);
  const PdfDictEntry* original = DictFind(node, "Resources");
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(mergetest::ObjectText(state, std::stoi(first)), mergetest::Text(original->value));
}

TEST_F(HostileInputTest, StreamRowsBeyondWhatTheFileHoldsAreClamped) {
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] >>");
  b.AddObject(3, "<< /Type /Page >>");
  std::string file = b.Build();
  file.resize(static_cast<std::size_t>(b.xrefOffset()));
  // In place of the classic table: a stream of 200 000 rows, every one past
  // the real objects naming page 3 again; they deflate to about a kilobyte.
  constexpr int kRows = 200000;
  std::string rows;
  auto row = [&rows](int type, std::int64_t offset) {
    rows.push_back(static_cast<char>(type));
    for (int shift : {16, 8, 0}) rows.push_back(static_cast<char>((offset >> shift) & 0xFF));
  };
  row(0, 0);
  for (int n = 1; n <= 3; ++n) row(1, b.OffsetOf(n));
  for (int n = 4; n < kRows; ++n) row(1, b.OffsetOf(3));
  const std::string data = pdftest::Deflate(rows);
  const std::int64_t at = static_cast<std::int64_t>(file.size());
  file += "9 0 obj\n<< /Type /XRef /W [1 3 0] /Size " + std::to_string(kRows) +
          " /Root 1 0 R /Filter /FlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
          "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  ASSERT_TRUE(doc.OpenFromBytes(file));
  const std::uint64_t allowed = file.size() / kFileBytesPerXrefRow + kXrefRowSlack;
  ASSERT_LT(allowed, static_cast<std::uint64_t>(kRows));
  EXPECT_EQ(DiagnosticLog::Copy(),
            std::vector<std::u16string>{u"[PdfMerger] 交叉引用流声明的条目数 200000 超出文件所能容纳，只读取 " +
                                        Utf8ToUtf16(std::to_string(allowed)) + u" 条\n"});
  EXPECT_EQ(doc.Xref().size(), allowed - 1) << "row 0 is free";
  EXPECT_TRUE(CollectSourcePages(state, doc, u"rows.pdf"));
  EXPECT_EQ(state.pageRefs.size(), 1u);
}

TEST_F(HostileInputTest, AnObjectOfMoreValuesThanTheBoundReadsAsNull) {
  auto zeros = [](std::uint64_t n) {
    std::string s = "[";
    for (std::uint64_t i = 0; i < n; ++i) s += "0 ";
    return s + "]";
  };
  pdftest::PdfBuilder b;
  b.AddObject(1, zeros(kMaxValuesPerObject - 1));  // with the array itself: exactly the bound
  b.AddObject(2, zeros(kMaxValuesPerObject));
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  EXPECT_EQ(doc.GetObject(1).items.size(), kMaxValuesPerObject - 1);
  EXPECT_EQ(doc.GetObject(2).kind, PdfKind::Null);
}

TEST_F(HostileInputTest, TheObjectCacheIsBoundedAndAnswersStayTheSame) {
  // Twelve objects of 200 000 values each (tens of megabytes each as a tree,
  // from a file of under 5 MB): only the first few answers fit the cache.
  // (Many table entries naming one large object are no longer a way in: the
  // header check rebuilds such a table by scan.)
  std::string zeros = "[";
  for (int i = 0; i < 200000; ++i) zeros += "0 ";
  zeros += "]";
  pdftest::PdfBuilder b;
  for (int n = 1; n <= 12; ++n) b.AddObject(n, zeros);
  ASSERT_TRUE(doc.OpenFromBytes(b.Build()));
  ASSERT_EQ(doc.Xref().size(), 12u);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(doc.GetObject(n).items.size(), 200000u) << n;
  std::size_t kept = 0;
  for (int n = 1; n <= 12; ++n) kept += doc.IsCached(n) ? 1 : 0;
  EXPECT_GE(kept, 1u);
  EXPECT_LT(kept, 12u) << "the cache stops at its byte bound";
  for (int n : {1, 12}) EXPECT_EQ(doc.GetObject(n).items.size(), 200000u) << n << ": the same answer again";
}

TEST_F(HostileInputTest, LargeObjectsKeptAsTextMergeByteForByte) {
  // Object 4 finishes before the page in front of it and is kept as text;
  // the merged file must hold it exactly as the value would serialize.
  std::string items;
  for (std::size_t i = 0; i <= kEarlyTextValues; ++i) items += std::to_string(i) + " ";
  pdftest::PdfBuilder b = mergetest::WithCatalog();
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] >>");
  b.AddObject(3, "<< /Type /Page /Big 4 0 R >>");
  b.AddObject(4, "[" + items + "]");
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"in.pdf", mergetest::BuildWithRoot(b)));
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({dir / u"in.pdf"}, {u"a"}, dir / u"out.pdf", result), MergeStatus::Ok);
  items.pop_back();
  EXPECT_NE(ReadFileBytes(dir / u"out.pdf").find("3 0 obj\n[" + items + "]\nendobj\n"), std::string::npos);
}

#ifdef __linux__
#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
std::uint64_t LiveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
std::uint64_t LiveHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

// The most the heap held beyond what it held at construction, sampled by a
// thread while the object lives (memory freed but kept by the allocator, or
// waiting in a sanitizer's quarantine, is not counted: the process gives it
// out again).
class PeakHeap {
 public:
  PeakHeap() : base_(LiveHeapBytes()), sampler_([this] {
    while (!done_) {
      const std::uint64_t now = LiveHeapBytes();
      if (now > base_) peak_ = std::max<std::uint64_t>(peak_, now - base_);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }) {}
  ~PeakHeap() { Stop(); }
  std::uint64_t Stop() {
    if (sampler_.joinable()) {
      done_ = true;
      sampler_.join();
    }
    return peak_;
  }

 private:
  const std::uint64_t base_;
  std::atomic<bool> done_{false};
  std::uint64_t peak_ = 0;
  std::thread sampler_;
};
#endif

// Ten sources whose object stream inflates some fifty times its file, half
// of them with a table that leads nowhere (the recovery scan meets the
// stream), merged at once: every source is refused that stream and named,
// and the peak stays within four times the inputs plus 256 MiB.
TEST_F(HostileInputTest, TenObjectStreamBombsMergedAtOnceStayInTheMemoryBound) {
#ifndef __linux__
  GTEST_SKIP() << "the heap is sampled through the C library";
#else
  TempDir dir;
  std::vector<std::u16string> inputs;
  std::uint64_t total = 0;
  {
    pdftest::PdfBuilder b = mergetest::WithCatalog();
    b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
    b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>");
    b.AddObjectStream(10, {{5, "<< /ProcSet [/PDF] >>" + pdftest::SparselyVaried(48u << 20)}});
    const std::string sound = b.Build({pdftest::XrefOptions::Kind::Stream, "/Root 1 0 R"});
    std::string broken = sound;
    ASSERT_TRUE(pdftest::ReplaceLast(broken, "startxref\n", "startxref\n1"));
    for (int k = 0; k < 10; ++k) {
      const std::string& bytes = k % 2 == 0 ? sound : broken;
      inputs.push_back(dir / (u"bomb" + Utf8ToUtf16(std::to_string(k)) + u".pdf"));
      ASSERT_TRUE(platform::WriteWholeFile(inputs.back(), bytes));
      total += bytes.size();
    }
  }
  PeakHeap heap;
  MergeResult result;
  ASSERT_EQ(MergePdfFiles(inputs, {}, dir / u"out.pdf", result), MergeStatus::Ok);
  const std::uint64_t peak = heap.Stop();
  ASSERT_GT(peak, 0u);
  int refused = 0;
  for (const std::u16string& line : result.diagnostics) {
    refused += line.rfind(u"[PdfMerger] 解压后数据过大，已跳过: ", 0) == 0;
  }
  EXPECT_EQ(refused, 10);
  EXPECT_LE(peak, 4 * total + (std::uint64_t{256} << 20)) << "inputs " << total << " B";
#endif
}

// One named destination of 200 000 numbers, named by 2 000 links: the merge
// holds it about once, not once for the document's cache, once for the
// table of names and once for each step of its import.
TEST_F(HostileInputTest, ALargeNamedDestinationIsHeldOnceWhileMerged) {
#ifndef __linux__
  GTEST_SKIP() << "the heap is sampled through the C library";
#else
  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Dests 5 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
  std::string annots;
  for (int i = 0; i < 2000; ++i) annots += "<< /Subtype /Link /Dest /big >> ";
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [" + annots + "] >>");
  std::string numbers;
  for (int i = 0; i < 200000; ++i) numbers += "0 ";
  b.AddObject(5, "<< /big [3 0 R /XYZ " + numbers + "] >>");
  TempDir dir;
  const std::u16string in = dir / u"dest.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(in, mergetest::BuildWithRoot(b)));
  std::uint64_t parsed = 0;
  {
    PdfDocument read;
    ASSERT_TRUE(read.OpenFromBytes(ReadFileBytes(in)));
    PeakHeap heap;
    ASSERT_EQ(read.GetObject(5).kind, PdfKind::Dictionary);
    parsed = heap.Stop();
  }
  PeakHeap heap;
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({in}, {}, dir / u"out.pdf", result), MergeStatus::Ok);
  const std::uint64_t merged = heap.Stop();
  EXPECT_LE(merged, 3 * parsed / 2) << "one parse " << parsed << " B";
#endif
}

}  // namespace
