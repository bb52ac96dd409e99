// The record one batch starts from, and the steps of starting it that every
// window shares (the checks, the copy of the list, the texts it shows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_cancel.h"
#include "app/batch_outcome.h"
#include "app/secret_text.h"
#include "convert/image_options.h"
#include "pdf/merge/sheet_writer.h"

struct ConversionJob {
  std::vector<std::u16string> files;  // absolute copy of the input list; the batch never sees the live one
  // Inputs refused before the batch (the command line's missing ones), named in its result.
  std::vector<FailedInput> skippedInputs;
  bool merge = false;
  std::u16string mergeName;  // at most kMergeNameMax code units, untrimmed, unchecked
  // The command line's -o: when set, the merged file goes exactly here (and
  // never over an existing file) instead of beside the first input.
  std::u16string mergeOutputPath;
  // Passwords tried, in order, on every PDF of the merge that needs one.
  std::vector<SecretText> openPasswords;
  // Not empty: the merged file (or each converted PDF) is written protected
  // with this password.
  SecretText outputPassword;
  // How image inputs are laid out and sized; PDF inputs are taken as they are.
  ImageOptions imageOptions;
  // How the merged file lays its pages out on sheets.
  SheetOptions sheets;
  // Identical images, fonts and the like of the merged files written once;
  // false: each file's own copy is written, as the files hold them.
  bool shareIdenticalObjects = true;
  // Shared with whoever may stop the batch; checked between files. Null: the
  // batch cannot be cancelled.
  std::shared_ptr<BatchCancel> cancel;
  // How long one office conversion may take, in seconds; 0: the default
  // (platform::kDefaultOfficeTimeLimitSeconds).
  std::uint32_t officeTimeLimitSeconds = 0;
};

// The merge-name edit box holds 512 characters with its terminator.
inline constexpr std::size_t kMergeNameMax = 511;

inline constexpr char16_t kTextAddFilesFirst[] = u"请先添加需要转换的文件！";
inline constexpr char16_t kCaptionHint[] = u"提示";
inline constexpr char16_t kTextWorking[] = u"正在处理，请稍候...";
inline constexpr char16_t kTextNoWorkerThread[] = u"无法创建工作线程。";
inline constexpr char16_t kCaptionError[] = u"错误";

enum class StartCheck {
  Busy,       // a batch is running: do nothing, say nothing
  EmptyList,  // show kTextAddFilesFirst (caption kCaptionHint, warning icon)
  Ready,      // build the job, mark busy, show kTextWorking, start the worker
};

StartCheck CheckStartConversion(bool busy, const std::vector<std::u16string>& files);

// The job of one batch: a copy of `files`, each made absolute against the
// current folder (platform::AbsolutePath), the merge flag and the name as
// typed, cut to kMergeNameMax code units.
std::unique_ptr<ConversionJob> BuildConversionJob(const std::vector<std::u16string>& files, bool merge,
                                                  std::u16string_view mergeNameText);
