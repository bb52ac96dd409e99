// tolvex-pdf: one batch, as the window's "一键转换为PDF" runs it, from the
// command line. Progress to standard error, the result to standard output.
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/batch_outcome.h"
#include "app/conversion_batch.h"
#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"
#include "app/window_layout.h"
#include "base/format.h"
#include "base/text.h"
#include "cli/cancel_on_signal.h"
#include "cli/cli_inputs.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "platform/fs.h"
#include "platform/interrupt.h"

#ifdef _WIN32
#include "platform/win32/wide.h"
#endif

#ifndef TOLVEX_VERSION
#define TOLVEX_VERSION "0"
#endif

namespace {

void Line(Stream stream, std::u16string text) {
  text.push_back(u'\n');
  WriteText(stream, text);
}

int RunCli(const std::vector<std::u16string>& arguments) {
  // Before any thread starts: an interrupted batch (Ctrl-C, SIGTERM, a closed
  // terminal or console) removes its folders and ends LibreOffice.
  platform::InstallInterruptCleanup();
  CliOptions options = ParseCliOptions(arguments);
  switch (options.action) {
    case CliOptions::Action::Help:
      WriteText(Stream::Out, CliHelp());
      return kExitOk;
    case CliOptions::Action::Version:
      Line(Stream::Out, u"tolvex-pdf " + AsciiToUtf16(TOLVEX_VERSION));
      return kExitOk;
    case CliOptions::Action::UsageError:
      Line(Stream::Err, u"tolvex-pdf：" + options.error);
      WriteText(Stream::Err, CliUsage() + u"详细说明：tolvex-pdf --help\n");
      return kExitUsage;
    case CliOptions::Action::Run:
      break;
  }

  if (!options.output.empty() && platform::PathExists(options.output)) {
    Line(Stream::Err, FormatText(u"输出文件已存在，不会覆盖：%s", options.output));
    return kExitNothingProduced;
  }
  CliInputs inputs = ExpandInputs(options.inputs);
  for (const std::u16string& note : inputs.notes) Line(Stream::Err, note);
  if (inputs.files.empty()) {
    Line(Stream::Err, u"没有可转换的文件。");
    return kExitNothingProduced;
  }

  auto job = BuildConversionJob(inputs.files, options.merge, options.name);
  job->skippedInputs = inputs.skippedInputs;
  // Absolute as the inputs are (BuildConversionJob), so that what is printed
  // names the file wherever the caller stands.
  job->imageOptions = options.imageOptions;
  job->sheets = options.sheets;
  job->shareIdenticalObjects = options.shareIdenticalObjects;
  job->mergeOutputPath = options.output.empty() ? options.output : platform::AbsolutePath(options.output);
  if (!options.passwordFile.empty() && !ReadPasswordFile(options.passwordFile, job->openPasswords)) {
    Line(Stream::Err, FormatText(u"无法读取密码文件：%s", options.passwordFile));
    return kExitNothingProduced;
  }
  if (options.passwordStdin && !ReadPasswordsFromInput(job->openPasswords)) {
    Line(Stream::Err, u"无法从标准输入读取密码。");
    return kExitNothingProduced;
  }
  if (!options.encryptPasswordFile.empty()) {
    std::vector<SecretText> lines;
    if (!ReadPasswordFile(options.encryptPasswordFile, lines) || lines.empty()) {
      Line(Stream::Err, FormatText(u"无法从文件读取加密输出的密码：%s", options.encryptPasswordFile));
      return kExitNothingProduced;
    }
    job->outputPassword = std::move(lines.front());
  }
  job->officeTimeLimitSeconds = options.officeTimeoutSeconds;
  ConversionSink sink;
  ProgressLine progress(IsTerminal(Stream::Err));
  // The worker and a cancel's handler both write the progress line.
  std::mutex progressLock;
  const std::shared_ptr<BatchCancel> cancel = job->cancel;
  // Without passwords given, a terminal is asked; a script without one
  // skips locked files.
  if (options.passwordFile.empty() && !options.passwordStdin && InputIsTerminal()) {
    sink.askPassword = [&progress, &progressLock, cancel](const PasswordRequest& request) {
      {
        std::lock_guard<std::mutex> hold(progressLock);
        progress.Finish();
      }
      if (request.wrongBefore) WriteToTerminal(u"密码不正确\n");
      PasswordAnswer answer;
      answer.given = ReadHiddenLine(FormatText(u"请输入 %s 的打开密码：", request.fileName), answer.password,
                                    [&cancel] { return cancel && cancel->Requested(); });
      // What opened one file is tried first on the next ones.
      answer.forOtherFiles = true;
      return answer;
    };
  }
  sink.status = [&progress, &progressLock, cancel](std::u16string text) {
    std::lock_guard<std::mutex> hold(progressLock);
    if (!cancel->Requested()) progress.Show(text);  // "正在取消…" stays until the batch ends
  };
  sink.jobDone = [&progress, &progressLock](std::u16string text) {
    std::lock_guard<std::mutex> hold(progressLock);
    progress.Finish();
    // Bodies that end in a list already end their last line.
    if (text.empty() || text.back() != u'\n') text.push_back(u'\n');
    WriteText(Stream::Out, text);
  };

  // The batch runs on a worker thread of its own, as under the window: that
  // thread carries the COM apartment and the imaging backend.
  BatchOutcome outcome;
  CancelOnSignal cancelOnInterrupt(job->cancel, [&progress, &progressLock] {
    std::lock_guard<std::mutex> hold(progressLock);
    progress.Show(kStatusCancelling);
  });
  try {
    std::thread worker([&] { outcome = RunConversionBatch(*job, sink, DefaultConversionSteps()); });
    worker.join();
    cancelOnInterrupt.BatchEnded();
  } catch (const std::system_error&) {
    Line(Stream::Err, kTextNoWorkerThread);
    return kExitNothingProduced;
  }

  if (options.verbose)
    for (const std::u16string& line : outcome.diagnostics)
      WriteText(Stream::Err, !line.empty() && line.back() == u'\n' ? line : line + u"\n");
  return ExitStatusFor(outcome, inputs.skipped);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromWide(argv[i]));
  return RunCli(arguments);
}
#else
int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  return RunCli(arguments);
}
#endif
