/*
 * Turns one input into a PDF by handing it to the converter its extension selects, and passes that
 * converter's result and error text straight through.
 */
#include "convert/convert_file.h"

#include "convert/converter_kind.h"
#include "convert/image_to_pdf.h"
#include "convert/office_to_pdf.h"
#include "convert/ofd_to_pdf.h"

bool ConvertFileToPdf(const std::u16string& source, const std::u16string& destination,
                      std::u16string& errorText, const ImageOptions& options) {
  switch (ConverterKindFor(source)) {
    case ConverterKind::Image:
      return ConvertImageToPdf(source, destination, errorText, options);
    case ConverterKind::Word:
      return ConvertWordToPdf(source, destination, errorText);
    case ConverterKind::Excel:
      return ConvertExcelToPdf(source, destination, errorText);
    case ConverterKind::PowerPoint:
      return ConvertPowerPointToPdf(source, destination, errorText);
    case ConverterKind::Ofd:
      return ConvertOfdToPdf(source, destination, errorText);
    case ConverterKind::Unsupported:
      break;
  }
  // Reached for Unsupported, PDFs included. The switch has no default, so a compiler can warn when
  // a new kind lacks its case.
  errorText = u"不支持的文件类型";
  return false;
}
