#include "app/input_conversions.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/image_workers.h"
#include "base/format.h"
#include "base/path.h"
#include "convert/converter_kind.h"
#include "convert/image_to_pdf.h"
#include "platform/fs.h"

namespace {

// One input's conversion. Written by whichever thread converts it; read by
// the batch's thread only once `finished` says so.
struct Conversion {
  bool pdfInput = false;  // taken as it is
  std::u16string destination;
  bool ok = false;
  bool endedByCancel = false;  // failed while a cancel was asked for: not done, not failed
  std::u16string error;
  std::shared_ptr<const std::string> held;  // the PDF in memory, for the merge
  std::atomic<bool> finished{false};
};

class InputConversions {
 public:
  InputConversions(const ConversionJob& job, const ConversionSteps& steps, const ConversionSink& sink, bool merging,
                   BatchState& state)
      : job_(job),
        steps_(steps),
        sink_(sink),
        state_(state),
        inMemory_(merging && steps.convertImage && steps.mergeSources),
        count_(static_cast<std::int32_t>(job.files.size())),
        conversions_(job.files.size()) {}

  void Run() {
    std::size_t images = 0;
    for (const std::u16string& file : job_.files)
      if (ConverterKindFor(file) == ConverterKind::Image) ++images;
    // The image converters share nothing between files. Qt's image readers
    // work on any thread without an application object; GDI+ was started
    // once by this thread (WorkerThreadEnvironment) and is stopped only after
    // the workers have ended, and every conversion uses GDI+ objects of its
    // own, which GDI+ allows from any thread. Office automation lives in
    // this thread's COM apartment and stays here.
    std::optional<ImageWorkers> workers;
    const int workerCount = ImageWorkerCount(steps_.imageWorkers, images);
    if (workerCount > 1) workers.emplace(workerCount);

    for (std::int32_t i = 0; i < count_ && !halted_; ++i) {
      const std::u16string& source = job_.files[static_cast<std::size_t>(i)];
      const bool image = ConverterKindFor(source) == ConverterKind::Image;
      // The status line names a file when it starts, not while it waits.
      if (image && workers) workers->WaitUntilFree();
      if (CancelRequested()) break;
      if (sink_.status) sink_.status(FormatText(u"正在转换 (%d/%d)：%s", i + 1, count_, PathFileName(source)));
      started_ = i + 1;
      Conversion& conversion = conversions_[static_cast<std::size_t>(i)];
      if (PathExtensionLower(source) == u".pdf") {
        conversion.pdfInput = true;
        conversion.finished.store(true, std::memory_order_release);
      } else if (!state_.tempDirCreated) {
        // Writing into a folder we did not create could hand our output to
        // whoever planted it.
        conversion.error = kTextNoTempFolder;
        conversion.finished.store(true, std::memory_order_release);
      } else {
        conversion.destination = PathJoin(state_.tempDir, FormatText(u"%04d.pdf", i + 1));
        state_.triedFiles.push_back(conversion.destination);
        if (image && workers) {
          workers->Start([this, &conversion, &source] { Convert(conversion, source, true); });
        } else {
          Convert(conversion, source, image);
        }
      }
      RecordFinished();
    }
    if (workers) workers->WaitAll();
    RecordFinished();
    if (recorded_ < count_) {
      state_.cancelled = true;
      state_.outcome.remaining = count_ - recorded_;
    }
  }

 private:
  bool CancelRequested() const { return job_.cancel && job_.cancel->Requested(); }

  // Any thread.
  void Convert(Conversion& conversion, const std::u16string& source, bool image) {
    bool ok = false;
    if (image && inMemory_) {
      std::string pdf;
      ok = steps_.convertImage(source, pdf, conversion.error);
      if (ok && TakeHeldBytes(pdf.size())) {
        conversion.held = std::make_shared<const std::string>(std::move(pdf));
      } else if (ok && !platform::WriteWholeFile(conversion.destination, pdf)) {
        ok = false;
        conversion.error = kTextImageToPdfFailed;
      }
    } else {
      ok = steps_.convert(source, conversion.destination, conversion.error);
    }
    conversion.ok = ok;
    // Most likely ended by the cancel itself.
    conversion.endedByCancel = !ok && CancelRequested();
    conversion.finished.store(true, std::memory_order_release);
  }

  // Any thread: true when `bytes` more fit under the bound, now counted.
  bool TakeHeldBytes(std::size_t bytes) {
    std::size_t held = heldBytes_.load();
    do {
      if (bytes > steps_.heldBytesMax || held > steps_.heldBytesMax - bytes) return false;
    } while (!heldBytes_.compare_exchange_weak(held, held + bytes));
    return true;
  }

  // The batch's thread: takes the finished inputs that follow the ones
  // recorded, in list order, into the state, each with its progress. An
  // input ended by a cancel stops it for good: it and all after it are not done.
  void RecordFinished() {
    while (!halted_ && recorded_ < started_) {
      Conversion& conversion = conversions_[static_cast<std::size_t>(recorded_)];
      if (!conversion.finished.load(std::memory_order_acquire)) return;
      if (conversion.endedByCancel) {
        halted_ = true;
        return;
      }
      const std::u16string& source = job_.files[static_cast<std::size_t>(recorded_)];
      if (conversion.pdfInput || conversion.ok) {
        state_.pdfPaths.push_back(conversion.pdfInput ? source : conversion.destination);
        state_.heldPdfs.push_back(std::move(conversion.held));
        state_.titles.push_back(PathStem(source));
        state_.sources.push_back(source);
        state_.converted.push_back(!conversion.pdfInput);
        // A PDF held in memory has no file to remove.
        if (!conversion.pdfInput) state_.tempFiles.push_back(state_.heldPdfs.back() ? u"" : conversion.destination);
      } else {
        state_.outcome.failed.push_back({PathFileName(source), std::move(conversion.error)});
      }
      ++recorded_;
      if (sink_.progress) sink_.progress({recorded_, count_, false});
    }
  }

  const ConversionJob& job_;
  const ConversionSteps& steps_;
  const ConversionSink& sink_;
  BatchState& state_;
  const bool inMemory_;
  const std::int32_t count_;
  std::vector<Conversion> conversions_;
  std::atomic<std::size_t> heldBytes_{0};
  std::int32_t started_ = 0;
  std::int32_t recorded_ = 0;
  bool halted_ = false;
};

}  // namespace

void ConvertInputs(const ConversionJob& job, const ConversionSteps& steps, const ConversionSink& sink,
                   bool merging, BatchState& state) {
  InputConversions(job, steps, sink, merging, state).Run();
}
