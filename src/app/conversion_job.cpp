#include "app/conversion_job.h"

StartCheck CheckStartConversion(bool busy, const std::vector<std::u16string>& files) {
  if (busy) return StartCheck::Busy;
  if (files.empty()) return StartCheck::EmptyList;
  return StartCheck::Ready;
}

std::unique_ptr<ConversionJob> BuildConversionJob(const std::vector<std::u16string>& files, bool merge,
                                                  std::u16string_view mergeNameText) {
  auto job = std::make_unique<ConversionJob>();
  job->files = files;
  job->merge = merge;
  job->mergeName = std::u16string(mergeNameText.substr(0, kMergeNameMax));
  job->cancel = std::make_shared<BatchCancel>();
  return job;
}
