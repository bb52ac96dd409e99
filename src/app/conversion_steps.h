// The two engines a batch drives, as plain function pointers so that a test
// can run the worker's own logic with converters and merges of its making.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/merge/merge_pdf_files.h"

struct ConversionSteps {
  bool (*convert)(const std::u16string& source, const std::u16string& destination,
                  std::u16string& errorText) = nullptr;
  std::int32_t (*merge)(const std::vector<std::u16string>& pdfPaths, const std::vector<std::u16string>& titles,
                        const std::u16string& outputPath, MergeResult& result) = nullptr;
};

// ConvertFileToPdf and MergePdfFiles.
ConversionSteps DefaultConversionSteps();
