/*
 * Binds the steps of a batch to the real converters, merger and protector; RunConversionBatch
 * takes them as a parameter, so other functions can stand in.
 */
#include "app/conversion_steps.h"

#include "convert/convert_file.h"
#include "convert/image_to_pdf.h"
#include "pdf/merge/protected_copy.h"

ConversionSteps DefaultConversionSteps() {
  ConversionSteps steps;
  steps.convert = &ConvertFileToPdf;
  steps.merge = &MergePdfFiles;
  steps.convertImage = &ConvertImageToPdfBytes;
  steps.mergeSources = &MergePdfSources;
  steps.mergeWithSettings = &MergePdfSources;
  steps.protect = &WriteProtectedCopy;
  steps.imageWorkers = 0;
  return steps;
}
