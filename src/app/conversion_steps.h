// The engines a batch drives, as plain function pointers so that a test can
// run the worker's own logic with converters and merges of its making, and
// how many image conversions it runs at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/image_options.h"
#include "pdf/merge/merge_pdf_files.h"

// Converted bytes a merging batch holds in memory at most; the conversions
// past it are written to the batch's folder and read back by the merge.
inline constexpr std::size_t kHeldPdfBytesMax = std::size_t{256} << 20;

struct ConversionSteps {
  // `options` are the job's image options, for images.
  bool (*convert)(const std::u16string& source, const std::u16string& destination, std::u16string& errorText,
                  const ImageOptions& options) = nullptr;
  MergeStatus (*merge)(const std::vector<std::u16string>& pdfPaths, const std::vector<std::u16string>& titles,
                       const std::u16string& outputPath, MergeResult& result) = nullptr;
  // For a merging batch: an image converted into PDF bytes held in memory,
  // which mergeSources then takes without a file between them. Either null:
  // every input takes the file road (convert, then merge).
  bool (*convertImage)(const std::u16string& source, std::string& pdf, std::u16string& errorText,
                       const ImageOptions& options) = nullptr;
  MergeStatus (*mergeSources)(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                              const std::u16string& outputPath, MergeResult& result) = nullptr;
  // The merge with its settings (a locked source's unlock); when null, or
  // when the batch has no such setting, merge or mergeSources runs.
  MergeStatus (*mergeWithSettings)(const std::vector<MergeSource>& sources, const std::vector<std::u16string>& titles,
                                   const std::u16string& outputPath, const MergeSettings& settings,
                                   MergeResult& result) = nullptr;
  // Writes a PDF as `destination` protected with `password` (AES-256), for
  // a batch whose outputs are to be; false when it cannot.
  bool (*protect)(const std::u16string& source, const std::u16string& destination,
                  std::u16string_view password) = nullptr;
  // Image files converted at the same time on the process's pool; 1
  // converts them one after another on the batch's thread, 0 takes the
  // pool's size. Office documents are always converted one at a time.
  int imageWorkers = 1;
  std::size_t heldBytesMax = kHeldPdfBytesMax;
};

// ConvertFileToPdf and MergePdfFiles, ConvertImageToPdfBytes and
// MergePdfSources, as many images at once as the pool has threads.
ConversionSteps DefaultConversionSteps();
