#include "app/conversion_steps.h"

#include "convert/convert_file.h"

ConversionSteps DefaultConversionSteps() {
  ConversionSteps steps;
  steps.convert = &ConvertFileToPdf;
  steps.merge = &MergePdfFiles;
  return steps;
}
