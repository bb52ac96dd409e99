// Image files converted on several workers at once: the batch gives the same
// files, texts and order as one worker does, keeps office documents on its
// own thread one at a time, bounds what it holds in memory for the merge and
// stops cleanly when cancelled with several conversions in flight.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/conversion_batch.h"
#include "app/conversion_job.h"
#include "app/conversion_steps.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "convert/decode_budget.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

namespace {

// What one batch told its sink, with the folder of its inputs written as
// "<dir>" so that runs in two folders compare.
struct Heard {
  std::vector<std::u16string> statuses;
  std::vector<BatchProgress> progress;
  std::vector<std::u16string> done;
  BatchOutcome outcome;
  friend bool operator==(const Heard& a, const Heard& b) {
    return a.statuses == b.statuses && a.progress == b.progress && a.done == b.done;
  }
};

std::u16string Generic(std::u16string text, const std::u16string& folder) {
  for (std::size_t at = text.find(folder); at != std::u16string::npos; at = text.find(folder, at))
    text.replace(at, folder.size(), u"<dir>");
  return text;
}

Heard RunBatch(const std::vector<std::u16string>& files, bool merge, const ConversionSteps& steps,
               const std::u16string& folder, std::shared_ptr<BatchCancel>* cancel = nullptr) {
  Heard heard;
  ConversionSink sink;
  sink.status = [&](std::u16string t) { heard.statuses.push_back(Generic(std::move(t), folder)); };
  sink.progress = [&](BatchProgress p) { heard.progress.push_back(p); };
  sink.jobDone = [&](std::u16string t) { heard.done.push_back(Generic(std::move(t), folder)); };
  auto job = BuildConversionJob(files, merge, u"");
  if (cancel) *cancel = job->cancel;
  heard.outcome = RunConversionBatch(*job, sink, steps);
  return heard;
}

// Every file of a folder, name and bytes.
std::map<std::u16string, std::string> FolderContents(const TempDir& dir) {
  std::map<std::u16string, std::string> files;
  for (const platform::FolderEntry& entry : platform::ListFolder(dir.path(), u""))
    files[entry.name] = entry.isFolder ? "<folder>" : ReadFileBytes(dir / entry.name);
  return files;
}

// A list that shows each kind of input once: JPEG and PNG through, the
// redrawn ones, pages of a TIFF, a PDF taken as it is, an image that fails,
// and three inputs that want the same output name.
std::vector<std::u16string> WriteMixedInputs(const TempDir& dir) {
  const struct {
    const char16_t* name;
    const char16_t* fixture;  // null: a two-page PDF
  } inputs[] = {
      {u"照片.jpg", u"rgb_300.jpg"},      {u"照片.png", u"png_rgb8.png"},   {u"照片.bmp", u"photo.bmp"},
      {u"灰.jpg", u"grey_72.jpg"},        {u"调色板.png", u"png_palette8.png"}, {u"透明.png", u"alpha.png"},
      {u"动画.gif", u"animated.gif"},     {u"三页.tif", u"pages3.tif"},       {u"文档.pdf", nullptr},
      {u"坏.png", u"not_image.png"},      {u"转.jpg", u"orientation_6.jpg"}, {u"渐进.jpg", u"progressive_96.jpg"},
  };
  std::vector<std::u16string> files;
  for (const auto& input : inputs) {
    std::string bytes = input.fixture ? ReadFileBytes(TestDataPath(std::u16string(u"images/") + input.fixture))
                                      : pdftest::SimpleDocument(2);
    EXPECT_FALSE(bytes.empty()) << Utf16ToUtf8(input.name);
    EXPECT_TRUE(platform::WriteNewFile(dir / input.name, bytes));
    files.push_back(dir / input.name);
  }
  return files;
}

ConversionSteps RealSteps(int workers) {
  ConversionSteps steps = DefaultConversionSteps();
  steps.imageWorkers = workers;
  return steps;
}

TEST(ParallelImages, OneAndEightWorkersGiveTheSameFilesTextsAndOrder) {
  TempDir one, eight;
  const std::vector<std::u16string> inputs[] = {WriteMixedInputs(one), WriteMixedInputs(eight)};
  const Heard sequential = RunBatch(inputs[0], false, RealSteps(1), one.path());
  const Heard parallel = RunBatch(inputs[1], false, RealSteps(8), eight.path());

  EXPECT_EQ(sequential.done, parallel.done);
  EXPECT_EQ(sequential.statuses, parallel.statuses);
  EXPECT_EQ(sequential.progress, parallel.progress);
  ASSERT_EQ(sequential.outcome.failed.size(), 1u);
  EXPECT_EQ(sequential.outcome.produced, 10);
  const auto files = FolderContents(eight);
  EXPECT_EQ(FolderContents(one), files);
  // The three that want 照片.pdf get their names in list order.
  for (const char16_t* name : {u"照片.pdf", u"照片(2).pdf", u"照片(3).pdf", u"三页.pdf"})
    EXPECT_EQ(files.count(name), 1u) << Utf16ToUtf8(name);
}

TEST(ParallelImages, MergedBytesAreTheSameFromMemoryAsThroughFiles) {
  struct Road {
    const char* name;
    int workers;
    bool inMemory;
    std::size_t heldBytesMax;
  } roads[] = {
      {"one worker, through files (the merge reads every conversion back)", 1, false, kHeldPdfBytesMax},
      {"eight workers, all held in memory", 8, true, kHeldPdfBytesMax},
      {"eight workers, past the bound through files", 8, true, 40000},
      {"eight workers, nothing may be held", 8, true, 0},
  };
  std::string first;
  Heard firstHeard;
  for (const Road& road : roads) {
    TempDir dir;
    ConversionSteps steps = RealSteps(road.workers);
    steps.heldBytesMax = road.heldBytesMax;
    if (!road.inMemory) steps.convertImage = nullptr;
    Heard heard = RunBatch(WriteMixedInputs(dir), true, steps, dir.path());
    ASSERT_EQ(heard.outcome.result, BatchResult::Merged) << road.name;
    std::string merged = ReadFileBytes(dir / u"转换结果_合并.pdf");
    ASSERT_FALSE(merged.empty()) << road.name;
    if (first.empty()) {
      first = merged;
      firstHeard = heard;
      continue;
    }
    EXPECT_TRUE(merged == first) << road.name;
    EXPECT_EQ(heard, firstHeard) << road.name;
  }
}

// A noisy RGBA PNG of `w` x `h` pixels: its alpha channel sends it down the
// redrawing road, its noise past the palette.
std::string NoisyRgbaPng(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  std::string raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back('\0');
    for (std::uint32_t x = 0; x < w * 4; ++x) {
      seed = seed * 1664525u + 1013904223u;
      raw.push_back(static_cast<char>(seed >> 24));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string idat(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                      static_cast<uLong>(raw.size()), 1),
            Z_OK);
  idat.resize(size);
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
  };
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5)) +
         chunk("IDAT", idat) + chunk("IEND", "");
}

// The process's decode budget made small for a test, and put back after.
class SmallDecodeBudget {
 public:
  explicit SmallDecodeBudget(std::uint64_t bytes) { ProcessDecodeBudget().SetLimit(bytes); }
  ~SmallDecodeBudget() { ProcessDecodeBudget().SetLimit(kDecodeBudgetBytes); }
};

TEST(ParallelImages, ImagesWaitingForTheDecodeBudgetGiveTheSameFilesAsOneWorker) {
  // Two of the common size fit at once; the last is larger than the whole
  // budget and converts alone. The redrawn JPEG and TIFF pages ask after
  // opening, the PNGs before.
  const SmallDecodeBudget budget(DecodedBytesOf(300, 200) * 2);
  const struct {
    const char16_t* name;
    std::uint32_t w, h;  // 0: the fixture of that name
  } inputs[] = {
      {u"a.png", 300, 200}, {u"b.png", 200, 300},      {u"c.png", 300, 200},
      {u"d.png", 150, 100}, {u"orientation_2.jpg", 0, 0}, {u"pages3.tif", 0, 0},
      {u"e.png", 300, 200}, {u"f.png", 900, 600},
  };
  TempDir dirs[2];
  std::vector<std::u16string> files[2];
  for (int d = 0; d < 2; ++d) {
    std::uint32_t seed = 1;
    for (const auto& input : inputs) {
      const std::string bytes = input.w ? NoisyRgbaPng(input.w, input.h, ++seed)
                                        : ReadFileBytes(TestDataPath(std::u16string(u"images/") + input.name));
      ASSERT_FALSE(bytes.empty());
      ASSERT_TRUE(platform::WriteNewFile(dirs[d] / input.name, bytes));
      files[d].push_back(dirs[d] / input.name);
    }
  }
  const Heard sequential = RunBatch(files[0], false, RealSteps(1), dirs[0].path());
  const Heard parallel = RunBatch(files[1], false, RealSteps(8), dirs[1].path());
  EXPECT_EQ(sequential.outcome.produced, 8);
  EXPECT_EQ(parallel.outcome.produced, 8);
  EXPECT_EQ(sequential, parallel);
  EXPECT_EQ(FolderContents(dirs[0]), FolderContents(dirs[1]));
  EXPECT_EQ(ProcessDecodeBudget().held(), 0u);
}

// Fakes that may run on several threads at once. A Word document must
// convert on the batch's own thread, never beside another; an image named in
// `waitFor` waits (at most ten seconds) for that other image to have
// finished, so that results come back out of list order. A name with "坏"
// fails.
struct ConcurrentFakes {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id batchThread;
  std::vector<std::u16string> finished;
  std::map<std::u16string, std::u16string> waitFor;
  int imagesInFlight = 0, mostImagesInFlight = 0;
  int officeInFlight = 0;
  bool officeOffThread = false, officeBesideOffice = false;
  // Cancel: requested by the conversion call number cancelAt (1-based), or
  // by the conversion of the file named cancelBy.
  std::shared_ptr<BatchCancel> cancel;
  int calls = 0, cancelAt = 0;
  std::u16string cancelBy;
  // convertImage: this many bytes of PDF each.
  std::size_t imageBytes = 1000;
  // mergeSources: which sources came from memory; whether one of the rest
  // was missing on disk.
  std::vector<bool> held;
  bool missingFile = false;
};

ConcurrentFakes& Concurrent() {
  static ConcurrentFakes fakes;
  return fakes;
}

void ResetConcurrent() {
  ConcurrentFakes& f = Concurrent();
  f.finished.clear();
  f.waitFor.clear();
  f.imagesInFlight = f.mostImagesInFlight = f.officeInFlight = 0;
  f.officeOffThread = f.officeBesideOffice = false;
  f.cancel.reset();
  f.calls = f.cancelAt = 0;
  f.cancelBy.clear();
  f.imageBytes = 1000;
  f.held.clear();
  f.missingFile = false;
  f.batchThread = std::this_thread::get_id();
}

bool ConcurrentConvert(const std::u16string& source, const std::u16string& destination, std::u16string& error,
                       const ImageOptions&) {
  ConcurrentFakes& f = Concurrent();
  const std::u16string name = PathFileName(source);
  const bool office = PathExtensionLower(source) == u".docx";
  {
    std::unique_lock<std::mutex> lock(f.mutex);
    if ((++f.calls == f.cancelAt || name == f.cancelBy) && f.cancel) f.cancel->Request();
    if (office) {
      f.officeOffThread = f.officeOffThread || std::this_thread::get_id() != f.batchThread;
      f.officeBesideOffice = f.officeBesideOffice || f.officeInFlight > 0;
      ++f.officeInFlight;
    } else {
      f.mostImagesInFlight = std::max(f.mostImagesInFlight, ++f.imagesInFlight);
    }
    auto wait = f.waitFor.find(name);
    if (wait != f.waitFor.end()) {
      const std::u16string other = wait->second;
      f.changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::find(f.finished.begin(), f.finished.end(), other) != f.finished.end();
      });
    }
  }
  const bool ok = name.find(u"坏") == std::u16string::npos;
  if (ok) {
    platform::WriteNewFile(destination, "from:" + Utf16ToUtf8(name));
  } else {
    error = u"无法解码图片";
  }
  std::lock_guard<std::mutex> lock(f.mutex);
  --(office ? f.officeInFlight : f.imagesInFlight);
  f.finished.push_back(name);
  f.changed.notify_all();
  return ok;
}

bool ConcurrentConvertImage(const std::u16string& source, std::string& pdf, std::u16string&, const ImageOptions&) {
  pdf = Utf16ToUtf8(PathFileName(source));
  pdf.resize(Concurrent().imageBytes, ' ');
  return true;
}

MergeStatus RecordingMergeSources(const std::vector<MergeSource>& sources, const std::vector<std::u16string>&,
                                  const std::u16string& output, MergeResult& result) {
  ConcurrentFakes& f = Concurrent();
  for (const MergeSource& source : sources) {
    f.held.push_back(source.bytes != nullptr);
    std::string bytes;
    if (!source.bytes && platform::ReadWholeFile(source.path, bytes) != platform::ReadStatus::Ok) f.missingFile = true;
    result.mergedSources.push_back(source.path);
  }
  result.pageCount = static_cast<std::int32_t>(sources.size());
  return platform::WriteWholeFile(output, "merged") ? MergeStatus::Ok : MergeStatus::WriteFailed;
}

ConversionSteps FakeSteps(int workers) {
  ConversionSteps steps;
  steps.convert = &ConcurrentConvert;
  steps.convertImage = &ConcurrentConvertImage;
  steps.mergeSources = &RecordingMergeSources;
  steps.imageWorkers = workers;
  return steps;
}

std::vector<std::u16string> Files(const TempDir& dir, std::initializer_list<const char16_t*> names) {
  std::vector<std::u16string> files;
  for (const char16_t* name : names) files.push_back(dir / name);
  return files;
}

TEST(ParallelBatch, ResultsFinishingOutOfOrderAreReportedInListOrder) {
  TempDir one, three;
  const std::initializer_list<const char16_t*> names = {u"1.jpg", u"2.docx", u"3.jpg", u"坏4.jpg",
                                                         u"4.jpg", u"5.docx", u"6.jpg"};
  ResetConcurrent();
  const Heard sequential = RunBatch(Files(one, names), false, FakeSteps(1), one.path());
  EXPECT_EQ(Concurrent().mostImagesInFlight, 1);

  ResetConcurrent();
  Concurrent().waitFor[u"1.jpg"] = u"4.jpg";  // 1.jpg ends after 4.jpg: both in flight at once
  const Heard parallel = RunBatch(Files(three, names), false, FakeSteps(3), three.path());
  const ConcurrentFakes& f = Concurrent();
  EXPECT_NE(f.finished.front(), u"1.jpg");
  EXPECT_GE(f.mostImagesInFlight, 2);
  EXPECT_LE(f.mostImagesInFlight, 3);
  EXPECT_FALSE(f.officeOffThread);
  EXPECT_FALSE(f.officeBesideOffice);

  EXPECT_EQ(parallel.statuses, sequential.statuses);
  EXPECT_EQ(parallel.progress, sequential.progress);
  EXPECT_EQ(parallel.done, sequential.done);
  ASSERT_EQ(parallel.statuses.size(), 7u);
  EXPECT_EQ(parallel.statuses[4], u"正在转换 (5/7)：4.jpg");
  EXPECT_EQ(parallel.progress.back(), (BatchProgress{7, 7, false}));
  ASSERT_EQ(parallel.outcome.failed.size(), 1u);
  EXPECT_EQ(parallel.outcome.failed[0].name, u"坏4.jpg");
  EXPECT_EQ(FolderContents(one), FolderContents(three));
}

TEST(ParallelBatch, ACancelWithSeveralInFlightKeepsOnlyWhatAnOrderlyBatchWould) {
  const struct {
    const char* name;
    int cancelAt;
    const char16_t* cancelBy;
    const char16_t* waiting;  // waits for cancelBy to finish
    bool everyStartedKept;    // else: nothing kept
  } cases[] = {
      {"the sixth call asks, everything in flight ends well", 6, u"", u"", true},
      {"the first file fails once the third has asked", 0, u"03.jpg", u"01坏.jpg", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ResetConcurrent();
    Concurrent().cancelAt = c.cancelAt;
    Concurrent().cancelBy = c.cancelBy;
    if (*c.waiting) Concurrent().waitFor[c.waiting] = c.cancelBy;
    std::vector<std::u16string> files;
    for (int i = 1; i <= 16; ++i)
      files.push_back(FormatText(u"%s%02d%s.%s", dir.path(), i, i == 1 && *c.waiting ? u"坏" : u"",
                                 i % 5 == 0 ? u"docx" : u"jpg"));
    auto job = BuildConversionJob(files, false, u"");
    Concurrent().cancel = job->cancel;
    ConversionSink sink;
    std::vector<std::u16string> statuses;
    std::vector<BatchProgress> progress;
    sink.status = [&](std::u16string t) { statuses.push_back(std::move(t)); };
    sink.progress = [&](BatchProgress p) { progress.push_back(p); };
    const BatchOutcome outcome = RunConversionBatch(*job, sink, FakeSteps(4));

    ASSERT_EQ(outcome.result, BatchResult::Cancelled) << c.name;
    const int kept = outcome.produced;
    EXPECT_TRUE(outcome.failed.empty()) << c.name;  // a failure after the request is no failure
    EXPECT_EQ(kept + outcome.remaining, 16) << c.name;
    // Started in list order, and stopped soon after the request.
    ASSERT_LT(statuses.size(), 16u) << c.name;
    for (std::size_t i = 0; i < statuses.size(); ++i)
      EXPECT_EQ(statuses[i], FormatText(u"正在转换 (%d/16)：%s", static_cast<int>(i + 1), PathFileName(files[i])))
          << c.name;
    EXPECT_EQ(kept, c.everyStartedKept ? static_cast<int>(statuses.size()) : 0) << c.name;
    if (c.everyStartedKept) {
      EXPECT_GE(kept, 6) << c.name;
    }
    ASSERT_EQ(progress.size(), static_cast<std::size_t>(kept)) << c.name;
    // Placed: exactly the first `kept` of the list; the batch's folder is gone.
    for (int i = 1; i <= 16; ++i) {
      const std::u16string pdf = PathStem(files[static_cast<std::size_t>(i - 1)]) + u".pdf";
      EXPECT_EQ(platform::PathExists(dir / pdf), i <= kept) << c.name << " " << Utf16ToUtf8(pdf);
    }
    for (const platform::FolderEntry& entry : platform::ListFolder(dir.path(), u""))
      EXPECT_FALSE(entry.isFolder) << c.name << " " << Utf16ToUtf8(entry.name);
  }
}

TEST(ParallelBatch, AMergingBatchHoldsConvertedBytesUpToItsBound) {
  const struct {
    const char* name;
    std::size_t bound;
    int held;  // of the six images, 1000 bytes each
  } cases[] = {
      {"all fit", kHeldPdfBytesMax, 6},
      {"room for exactly two", 2000, 2},
      {"room for none", 999, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ResetConcurrent();
    ConversionSteps steps = FakeSteps(4);
    steps.heldBytesMax = c.bound;
    ASSERT_TRUE(platform::WriteNewFile(dir / u"7.pdf", pdftest::SimpleDocument(1)));
    const auto files = Files(dir, {u"1.jpg", u"2.png", u"3.jpg", u"4.docx", u"5.gif", u"6.bmp", u"7.pdf", u"8.jpg"});
    const Heard heard = RunBatch(files, true, steps, dir.path());
    ASSERT_EQ(heard.outcome.result, BatchResult::Merged) << c.name;
    const std::vector<bool>& held = Concurrent().held;
    ASSERT_EQ(held.size(), 8u) << c.name;
    EXPECT_FALSE(held[3]) << c.name;  // the office document's PDF is a file
    EXPECT_FALSE(held[6]) << c.name;  // so is an input PDF
    EXPECT_EQ(std::count(held.begin(), held.end(), true), c.held) << c.name;
    EXPECT_FALSE(Concurrent().missingFile) << c.name;  // whatever was not held was on disk
  }
}

}  // namespace
