#include "app/input_conversions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_budget.h"
#include "base/executor.h"
#include "base/format.h"
#include "base/path.h"
#include "convert/converter_kind.h"
#include "convert/image_to_pdf.h"
#include "platform/fs.h"

namespace {

// One input's conversion, made by whichever thread converts it.
struct Conversion {
  bool pdfInput = false;  // taken as it is
  std::u16string destination;
  bool ok = false;
  bool endedByCancel = false;  // failed while a cancel was asked for: not done, not failed
  std::u16string error;
  std::shared_ptr<const std::string> held;  // the PDF in memory, for the merge
  ByteBudget::Ticket heldShare;             // its bytes, counted against steps.heldBytesMax
};

// How many images convert at once for `asked` (0: the pool's size) and
// `images` image files: at least 1, at most one per image.
std::size_t ImageWorkerCount(int asked, std::size_t images) {
  const std::size_t wanted = asked > 0 ? static_cast<std::size_t>(asked) : Executor::Process().size();
  return std::max<std::size_t>(1, std::min(wanted, images));
}

std::size_t CountImages(const std::vector<std::u16string>& files) {
  std::size_t images = 0;
  for (const std::u16string& file : files)
    if (ConverterKindFor(file) == ConverterKind::Image) ++images;
  return images;
}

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
        workers_(ImageWorkerCount(steps.imageWorkers, CountImages(job.files))),
        heldBytes_(steps.heldBytesMax),
        conversions_(workers_) {}

  void Run() {
    // The image converters share nothing between files. Qt's image readers
    // work on any thread without an application object; GDI+ was started
    // once by this thread (WorkerThreadEnvironment) and is stopped only after
    // the conversions have ended, and every conversion uses GDI+ objects of
    // its own, which GDI+ allows from any thread. Office automation lives in
    // this thread's COM apartment and stays here.
    const bool parallel = workers_ > 1;
    for (std::int32_t i = 0; i < count_ && !halted_; ++i) {
      const std::u16string& source = job_.files[static_cast<std::size_t>(i)];
      const bool image = ConverterKindFor(source) == ConverterKind::Image;
      // The status line names a file when it starts, not while it waits.
      if (image && parallel) conversions_.group().WaitUntilFewer(workers_);
      if (CancelRequested()) break;
      if (sink_.status) sink_.status(FormatText(u"正在转换 (%d/%d)：%s", i + 1, count_, PathFileName(source)));
      Conversion conversion;
      if (PathExtensionLower(source) == u".pdf") {
        conversion.pdfInput = true;
        conversions_.Add(std::move(conversion));
      } else if (!state_.tempDirCreated) {
        // Writing into a folder we did not create could hand our output to
        // whoever planted it.
        conversion.error = kTextNoTempFolder;
        conversions_.Add(std::move(conversion));
      } else {
        conversion.destination = PathJoin(state_.tempDir, FormatText(u"%04d.pdf", i + 1));
        state_.triedFiles.push_back(conversion.destination);
        if (image && parallel) {
          conversions_.Run([this, &source, destination = conversion.destination] {
            Conversion made;
            made.destination = destination;
            Convert(made, source, true);
            return made;
          });
        } else {
          Convert(conversion, source, image);
          conversions_.Add(std::move(conversion));
        }
      }
      RecordFinished();
    }
    conversions_.group().Wait();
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
      ok = steps_.convertImage(source, pdf, conversion.error, job_.imageOptions);
      ByteBudget::Ticket share;
      if (ok) share = heldBytes_.TryAcquire(pdf.size(), ByteBudget::Alone::Refused);
      if (share) {
        conversion.held = std::make_shared<const std::string>(std::move(pdf));
        conversion.heldShare = std::move(share);
      } else if (ok && !platform::WriteWholeFile(conversion.destination, pdf)) {
        ok = false;
        conversion.error = kTextImageToPdfFailed;
      }
    } else {
      ok = steps_.convert(source, conversion.destination, conversion.error, job_.imageOptions);
    }
    conversion.ok = ok;
    // Most likely ended by the cancel itself.
    conversion.endedByCancel = !ok && CancelRequested();
  }

  // The batch's thread: takes the finished inputs that follow the ones
  // recorded, in list order, into the state, each with its progress. An
  // input ended by a cancel stops it for good: it and all after it are not done.
  void RecordFinished() {
    while (!halted_ && conversions_.NextReady()) {
      Conversion conversion = conversions_.TakeNext();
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
        // Its bytes stay held for the merge.
        if (conversion.heldShare) heldShares_.push_back(std::move(conversion.heldShare));
        if (!conversion.pdfInput && !conversion.error.empty()) {
          state_.outcome.incomplete.push_back({PathFileName(source), std::move(conversion.error)});
        }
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
  const std::size_t workers_;
  ByteBudget heldBytes_;
  std::vector<ByteBudget::Ticket> heldShares_;
  std::int32_t recorded_ = 0;
  bool halted_ = false;
  InOrder<Conversion> conversions_;  // gone first: its conversions use the rest
};

}  // namespace

void ConvertInputs(const ConversionJob& job, const ConversionSteps& steps, const ConversionSink& sink,
                   bool merging, BatchState& state) {
  InputConversions(job, steps, sink, merging, state).Run();
}
