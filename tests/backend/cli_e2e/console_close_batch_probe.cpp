// A batch of images run as tolvex-pdf runs it, closed in the middle the way
// Windows closes a console: once the batch reports its 40th image, the
// console handlers are called with CTRL_CLOSE_EVENT on a thread of their own,
// the command line's first, then the interruption cleanup's (Wine calls no
// handler on a close, so the tests call them here):
//   console_close_batch_probe FOLDER
// converts the .bmp files in FOLDER. The process ends with the cleanup's
// status, 129; the batch's result goes to standard output. Exit status 3:
// the batch ended without the close.
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/conversion_batch.h"
#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"
#include "base/path.h"
#include "base/text.h"
#include "cli/cancel_on_signal.h"
#include "platform/fs.h"
#include "platform/interrupt.h"
#include "platform/win32/console_control.h"
#include "platform/win32/wide.h"

namespace {

void Write(DWORD stream, const std::u16string& text) {
  const std::string bytes = Utf16ToUtf8(text) + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  platform::InstallInterruptCleanup();
  const std::u16string folder = FromWide(argv[1]);
  std::vector<std::u16string> files;
  for (const platform::FolderEntry& e : platform::ListFolder(folder, u".bmp")) files.push_back(PathJoin(folder, e.name));
  std::sort(files.begin(), files.end());

  auto job = BuildConversionJob(files, /*merge=*/false, u"");
  std::thread closer;
  ConversionSink sink;
  sink.status = [&closer](std::u16string text) {
    Write(STD_ERROR_HANDLE, text);
    if (closer.joinable() || text.find(u" (40/") == std::u16string::npos) return;
    closer = std::thread([] {
      if (!CancelOnConsoleControl(CTRL_CLOSE_EVENT)) platform::CleanUpOnConsoleControl(CTRL_CLOSE_EVENT);
    });
  };
  sink.jobDone = [](std::u16string text) { Write(STD_OUTPUT_HANDLE, text); };
  CancelOnSignal cancelOnClose(job->cancel);
  std::thread worker([&] { RunConversionBatch(*job, sink, DefaultConversionSteps()); });
  worker.join();
  cancelOnClose.BatchEnded();  // with the close under way, never returns
  if (closer.joinable()) closer.join();
  return 3;
}
