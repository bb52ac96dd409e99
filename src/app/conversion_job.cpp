#include "app/conversion_job.h"

#include "platform/fs.h"

StartCheck CheckStartConversion(bool busy, const std::vector<std::u16string>& files) {
  if (busy) return StartCheck::Busy;
  if (files.empty()) return StartCheck::EmptyList;
  return StartCheck::Ready;
}

std::unique_ptr<ConversionJob> BuildConversionJob(const std::vector<std::u16string>& files, bool merge,
                                                  std::u16string_view mergeNameText) {
  auto job = std::make_unique<ConversionJob>();
  // Absolute before anything uses them: Word resolves a relative name
  // against its own folder, and the window and the command line then hand
  // the same paths to the converters and print the same output folders.
  job->files.reserve(files.size());
  for (const std::u16string& file : files) job->files.push_back(platform::AbsolutePath(file));
  job->merge = merge;
  job->mergeName = std::u16string(mergeNameText.substr(0, kMergeNameMax));
  job->cancel = std::make_shared<BatchCancel>();
  return job;
}
